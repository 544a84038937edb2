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
    virtual ~ICameraBase() {}
    virtual void Init() = 0;
    virtual void DeInit() = 0;
    virtual bool IsInitialized() = 0;
    virtual bool IsValid() = 0;
    virtual GenApi::INodeMap& GetNodeMap() const = 0;
    virtual GenApi::INodeMap& GetTLDeviceNodeMap() const = 0;
    virtual GenApi::INodeMap& GetTLStreamNodeMap(uint64_t streamIndex) const = 0;
    virtual GenApi::EAccessMode GetAccessMode() const = 0;
    virtual void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) = 0;
    virtual void WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize) = 0;
    virtual void BeginAcquisition() = 0;
    virtual void EndAcquisition() = 0;
    virtual BufferOwnership GetBufferOwnership() const = 0;
    virtual void SetBufferOwnership(const BufferOwnership mode) = 0;
    virtual uint64_t GetUserBufferCount() const = 0;
    virtual uint64_t GetUserBufferSize() const = 0;
    virtual uint64_t GetUserBufferTotalSize() const = 0;
    virtual void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) = 0;
    virtual void SetUserBuffers(void** const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize) = 0;
    virtual ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamID = 0) = 0;
    virtual GenICam::gcstring GetUniqueID() = 0;
    virtual bool IsStreaming() const = 0;
    virtual GenICam::gcstring GetGuiXml() const = 0;
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName) = 0;
    virtual void RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual unsigned int GetNumImagesInUse() = 0;
    virtual unsigned int GetNumDataStreams() = 0;
    virtual unsigned int DiscoverMaxPacketSize() = 0;
    virtual void ForceIP() = 0;

    // The transport layer's device and stream features of this camera.
    TransportLayerDevice TLDevice;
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
    // One image from every stream, taken together.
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
