// Cameras: the abstract camera and the implementation common to every camera.
#pragma once

#include <cstdint>
#include <memory>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/EventHandler.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenICam/gcstring.h"
#include "Corvane/ImageEventHandler.h"
#include "Corvane/ImageList.h"
#include "Corvane/ImagePtr.h"
#include "Corvane/TransportLayer.h"

namespace Corvane {

namespace detail {
class CameraDevice;
}

class CORVANE_API ICameraBase {
public:
    // Releases nothing of the device: a camera lives as long as any CameraPtr to it.
    virtual ~ICameraBase() {}
    // Connects to the camera and builds its node map, binding every feature member. Call it before
    // touching features or acquiring; a second call on an initialised camera does nothing.
    // @throws CORVANE_ERR_INVALID_HANDLE when the camera was unplugged or its system released.
    // @see DeInit, IsInitialized
    virtual void Init() = 0;
    // Disconnects from the camera. Nodes taken from its node map (feature members, node pointers)
    // refuse every access from then on instead of reaching stale settings. Images still held stay
    // readable; releasing them later is harmless. Does nothing on a camera that is not initialised.
    // @throws CORVANE_ERR_BUSY while the camera streams (call EndAcquisition() first).
    // @see Init
    virtual void DeInit() = 0;
    // Whether Init() has run and DeInit() has not since.
    // @return True between Init() and DeInit().
    virtual bool IsInitialized() = 0;
    // Whether the camera is still present: false once it was unplugged or its system released.
    // @return True while the camera can be used.
    virtual bool IsValid() = 0;
    // The camera's own GenICam node map, with every camera feature by name.
    // Valid from Init() until DeInit(); the node map belongs to the camera.
    // @throws CORVANE_ERR_NOT_INITIALIZED before Init().
    // @see GetTLDeviceNodeMap, GetTLStreamNodeMap
    virtual GenApi::INodeMap& GetNodeMap() const = 0;
    // The transport layer's node map of the device (identity, link, addresses), readable without
    // Init(). It lives as long as the camera object.
    // @throws CORVANE_ERR_INVALID_HANDLE when the camera is no longer available.
    virtual GenApi::INodeMap& GetTLDeviceNodeMap() const = 0;
    // The transport layer's node map of one data stream (buffer count, buffer handling, stream
    // counters).
    // @param streamIndex  Stream number, from 0 to GetNumDataStreams() - 1.
    // @throws CORVANE_ERR_INVALID_INDEX for a stream the camera lacks.
    virtual GenApi::INodeMap& GetTLStreamNodeMap(uint64_t streamIndex) const = 0;
    // How this process may use the camera: RW when initialised, RO when another host controls it, NA
    // when it is unreachable.
    // @return The GenApi access mode.
    virtual GenApi::EAccessMode GetAccessMode() const = 0;
    // Reads raw bytes from the camera's register space.
    // @param iAddress  Register address.
    // @param pBuffer  Where the bytes go; at least iSize bytes.
    // @param iSize  Number of bytes.
    // @throws CORVANE_ERR_INVALID_ADDRESS outside the register space; CORVANE_ERR_NOT_INITIALIZED
    //     before Init().
    virtual void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) = 0;
    // Writes raw bytes to the camera's register space, bypassing the node map's checks and caches.
    // @param iAddress  Register address.
    // @param pBuffer  The bytes to write.
    // @param iSize  Number of bytes.
    // @throws CORVANE_ERR_INVALID_ADDRESS outside the register space; CORVANE_ERR_ACCESS_DENIED for
    //     read-only registers.
    virtual void WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize) = 0;
    // Allocates the stream buffers and starts the camera: images then arrive on the camera's own
    // thread and wait for GetNextImage(). Settings the stream depends on (size, pixel format) are
    // locked until EndAcquisition().
    // @throws CORVANE_ERR_NOT_INITIALIZED before Init(); CORVANE_ERR_BUSY when already streaming;
    //     CORVANE_ERR_RESOURCE_IN_USE while images of an earlier acquisition are still held;
    //     CORVANE_ERR_OUT_OF_MEMORY when the buffers cannot be allocated.
    // @see EndAcquisition, GetNextImage
    virtual void BeginAcquisition() = 0;
    // Stops the camera and the stream. A thread waiting in GetNextImage() returns with
    // CORVANE_ERR_ABORT. Images the program still holds stay valid until released.
    // @throws CORVANE_ERR_NOT_AVAILABLE when the camera is not streaming.
    virtual void EndAcquisition() = 0;
    // Who provides the stream buffers: the SDK (the default) or the user (SetUserBuffers()).
    // @return BUFFER_OWNERSHIP_SYSTEM or BUFFER_OWNERSHIP_USER.
    virtual BufferOwnership GetBufferOwnership() const = 0;
    // Chooses who provides the stream buffers for the next acquisition.
    // @param mode  BUFFER_OWNERSHIP_SYSTEM or BUFFER_OWNERSHIP_USER (then call SetUserBuffers() first).
    // @throws CORVANE_ERR_ACCESS_DENIED while streaming; CORVANE_ERR_INVALID_PARAMETER for an unknown
    //     mode
    //     or user ownership without user buffers.
    virtual void SetBufferOwnership(const BufferOwnership mode) = 0;
    // Number of user buffers the memory given to SetUserBuffers() is split into (0 without any).
    virtual uint64_t GetUserBufferCount() const = 0;
    // Bytes of each user buffer.
    virtual uint64_t GetUserBufferSize() const = 0;
    // Bytes of user memory given in all.
    virtual uint64_t GetUserBufferTotalSize() const = 0;
    // Gives the camera one block of memory to split into stream buffers of PayloadSize bytes. The
    // memory must stay valid until the buffers are replaced or the camera is de-initialised.
    // @param pMemBuffers  Start of the block.
    // @param totalSize  Bytes of the block.
    // @throws CORVANE_ERR_ACCESS_DENIED while streaming; CORVANE_ERR_INVALID_PARAMETER for no memory or
    //     a
    //     block too small for one image.
    virtual void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) = 0;
    // Gives the camera separate user buffers, each of bufferSize bytes, with the same lifetime rule.
    // @param ppMemBuffers  Array of bufferCount buffer addresses.
    // @param bufferCount  Number of buffers.
    // @param bufferSize  Bytes of each buffer.
    // @throws CORVANE_ERR_ACCESS_DENIED while streaming; CORVANE_ERR_INVALID_PARAMETER for missing
    //     buffers.
    virtual void SetUserBuffers(void** const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize) = 0;
    // Waits for the next complete image of a stream and hands it over. The image holds one stream
    // buffer until Release() (or until the last reference to it goes); release images promptly, or the
    // stream runs out of buffers and drops frames. Which image comes next follows the stream's
    // StreamBufferHandlingMode. Blocks with the interpreter lock released; other threads keep running.
    // @throws CORVANE_ERR_TIMEOUT when no image arrives in time; CORVANE_ERR_NOT_AVAILABLE when the
    //     camera
    //     is not streaming; CORVANE_ERR_ABORT when EndAcquisition() ends the wait;
    //     CORVANE_ERR_INVALID_INDEX for an unknown stream.
    // @see BeginAcquisition, Release
    // @param grabTimeout  How long to wait, in milliseconds; EVENT_TIMEOUT_INFINITE (the default) waits
    //     for
    //     ever.
    // @param streamID  Stream to read, 0 for the first.
    // @return The image, owned by the caller.
    virtual ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamID = 0) = 0;
    // An identifier of the camera that stays the same across runs (its transport layer device id).
    virtual GenICam::gcstring GetUniqueID() = 0;
    // Whether an acquisition runs: true from BeginAcquisition() until EndAcquisition().
    virtual bool IsStreaming() const = 0;
    // The text of the camera's GenICam description (the XML its node map was built from).
    // @throws CORVANE_ERR_NOT_INITIALIZED before Init().
    virtual GenICam::gcstring GetGuiXml() const = 0;
    // Registers a handler for the camera's events: a DeviceEventHandler hears every device event, an
    // ImageEventHandler every image, a DeviceArrival/RemovalEventHandler the camera's plugging. The
    // handler is called on an SDK thread; keep it alive until it is unregistered.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a handler of a kind cameras do not send, or one already
    //     registered; CORVANE_ERR_NOT_INITIALIZED for device events before Init().
    // @see UnregisterEventHandler
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    // Registers a device event handler for one named event only (for example "EventExposureEnd").
    // @throws CORVANE_ERR_INVALID_PARAMETER for an event name the camera does not have.
    virtual void RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName) = 0;
    // Registers an image event handler for one stream.
    virtual void RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex) = 0;
    // Unregisters a handler; once this returns it is not called again.
    // @throws CORVANE_ERR_INVALID_PARAMETER when the handler is not registered with this camera.
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Number of the camera's stream images the program still holds (not yet released).
    virtual unsigned int GetNumImagesInUse() = 0;
    // Number of data streams of the camera.
    virtual unsigned int GetNumDataStreams() = 0;
    // Finds the largest stream packet that reaches this host unfragmented (GigE cameras) and returns
    // it,
    // in bytes.
    // @throws CORVANE_ERR_NOT_AVAILABLE for cameras of other transport layers.
    virtual unsigned int DiscoverMaxPacketSize() = 0;
    // Gives a GigE camera that sits in the wrong subnet a free address in its interface's subnet.
    // @throws CORVANE_ERR_NOT_AVAILABLE for cameras of other transport layers.
    virtual void ForceIP() = 0;

    // Named access to the features of the camera's transport-layer device node map (serial number, IP
    // address...), usable without Init().
    TransportLayerDevice TLDevice;
    // Named access to the features of the camera's first stream node map (buffer count and handling,
    // stream counters).
    TransportLayerStream TLStream;

#ifndef SWIG
    // SetUserBuffers(pMemBuffers, totalSize) with a share of whatever keeps that memory alive:
    // the camera holds it while it may write there (until the buffers are replaced, or the
    // camera is de-initialised with no image of them held).
    virtual void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize, std::shared_ptr<void> keeper) = 0;
#endif

protected:
#ifndef SWIG
    ICameraBase(GenApi::INodeMap* tlDeviceMap, GenApi::INodeMap* tlStreamMap);
#endif
};

class CORVANE_API CameraBase : public ICameraBase {
public:
    // Ends a running acquisition and frees the device connection.
    ~CameraBase() override;
    void Init() override;
    void DeInit() override;
    bool IsInitialized() override;
    bool IsValid() override;
    GenApi::INodeMap& GetNodeMap() const override;
    GenApi::INodeMap& GetTLDeviceNodeMap() const override;
    GenApi::INodeMap& GetTLStreamNodeMap(uint64_t streamIndex = 0) const override;
    GenApi::EAccessMode GetAccessMode() const override;
    void BeginAcquisition() override;
    void EndAcquisition() override;
    BufferOwnership GetBufferOwnership() const override;
    void SetBufferOwnership(const BufferOwnership mode) override;
    uint64_t GetUserBufferCount() const override;
    uint64_t GetUserBufferSize() const override;
    uint64_t GetUserBufferTotalSize() const override;
    void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) override;
    void SetUserBuffers(void** const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize) override;
    ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamID = 0) override;
    // Waits for the next image of every stream and returns them together, in stream order.
    // @param grabTimeout  How long to wait for each stream, in milliseconds.
    // @throws CORVANE_ERR_TIMEOUT, CORVANE_ERR_NOT_AVAILABLE and CORVANE_ERR_ABORT as GetNextImage().
    ImageList GetNextImageSync(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE);
    GenICam::gcstring GetUniqueID() override;
    bool IsStreaming() const override;
    GenICam::gcstring GetGuiXml() const override;
    void RegisterEventHandler(EventHandler& evtHandlerToRegister) override;
    void RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName) override;
    void RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex) override;
    void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) override;
    unsigned int GetNumImagesInUse() override;
    unsigned int GetNumDataStreams() override;
    unsigned int DiscoverMaxPacketSize() override;
    void ForceIP() override;

#ifndef SWIG
    void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize, std::shared_ptr<void> keeper) override;
    void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) override;
    void WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize) override;
    explicit CameraBase(std::shared_ptr<detail::CameraDevice> device);
    detail::CameraDevice& Device() const;
    const std::shared_ptr<detail::CameraDevice>& DevicePtr() const { return m_device; }

protected:
    std::shared_ptr<detail::CameraDevice> m_device;
#endif
};

}  // namespace Corvane
