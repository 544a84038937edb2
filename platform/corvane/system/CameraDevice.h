// The SDK's side of one camera, whichever provider delivered it: the SDK rules for using the
// device in order (Init before the node map, streaming between Begin and End, nothing after
// removal), the images GetNextImage hands out, user buffers, and the thread that delivers
// frames to image event handlers. Everything device-specific goes through the provider's
// ProviderDevice.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/ImagePtr.h"
#include "providers/CameraProvider.h"

namespace Corvane::detail {

struct CameraNodes;
class CameraEvents;

class CameraDevice : public std::enable_shared_from_this<CameraDevice> {
public:
    explicit CameraDevice(std::shared_ptr<ProviderDevice> device);
    ~CameraDevice();

    const DeviceIdentity& Identity() const { return m_device->Identity(); }
    ProviderDevice& Provided() const { return *m_device; }

    void Init();
    void DeInit();
    bool IsInitialized() const;
    void BeginAcquisition();
    void EndAcquisition();
    bool IsStreaming() const;
    // False while unplugged or after its system was released.
    bool IsValid() const;
    void Invalidate();
    void Revalidate();

    // The device's own node map; needs Init.
    GenApi::INodeMap& NodeMap();
    GenApi::INodeMap& TLDeviceNodeMap();
    GenApi::INodeMap& TLStreamNodeMap(uint64_t streamIndex);
    uint64_t NumDataStreams() const { return m_device->NumDataStreams(); }
    // The typed feature nodes that Camera's members refer to; bound from Init to DeInit.
    const std::shared_ptr<CameraNodes>& Features() const { return m_features; }

    ImagePtr GetNextImage(uint64_t timeoutMs, uint64_t streamIndex);
    // Each frame is delivered once: while image event handlers are registered they receive
    // every frame, and the application's own GetNextImage is refused (CORVANE_ERR_ACCESS_DENIED).
    void RequireNoImageHandlers(const char* operation) const;
    unsigned int NumImagesInUse() const;
    // `keeper` (may be empty) keeps `memory` alive while the camera may write there.
    void SetUserBuffers(void* memory, uint64_t totalSize, std::shared_ptr<void> keeper);
    void SetUserBuffers(void** buffers, uint64_t bufferCount, uint64_t bufferSize);
    uint64_t UserBufferCount() const;
    uint64_t UserBufferSize() const;
    uint64_t UserBufferTotalSize() const;

    // Raw register access of the device's port.
    void ReadPort(uint64_t address, void* buffer, size_t length);
    void WritePort(uint64_t address, const void* buffer, size_t length);

    CameraEvents& Events() { return m_device->Events(); }
    const CameraEvents& Events() const { return m_device->Events(); }
    // Image handlers registered while streaming start receiving at once.
    void ImageHandlersChanged();
    // Joins the image delivery thread for good (process exit).
    void StopEventThreads();

private:
    void RequireValid(const char* operation) const;
    void RequireInitialized(const char* operation) const;
    // While image handlers are registered, a delivery thread takes each frame from the stream
    // and hands it to them, as a program's GetNextImage loop would.
    void StartImageDelivery();
    void StopImageDelivery();
    bool OnDeliveryThread() const;

    const std::shared_ptr<ProviderDevice> m_device;
    mutable std::recursive_mutex m_mutex;
    std::atomic<bool> m_valid{true};
    bool m_initialized = false;
    bool m_streaming = false;
    std::shared_ptr<CameraNodes> m_features;
    GenApi::INodeMap* m_map = nullptr;  // the device's node map, once connected
    std::vector<UserBuffer> m_userBuffers;
    std::shared_ptr<void> m_userBufferKeeper;
    std::mutex m_deliveryControl;  // serialises starting and stopping the delivery thread
    std::thread m_delivery;
    std::atomic<bool> m_deliveryRunning{false};
    std::atomic<std::thread::id> m_deliveryThreadId{};
};

}  // namespace Corvane::detail
