/*
 * Keeps one camera's life cycle in order: valid, then initialized, then streaming, with each
 * public step checking the state before it calls the provider's device. The device mutex guards
 * that state and the user buffers, while a second mutex guards starting and stopping the delivery
 * thread. That thread runs beside a stream when handlers want images, pulling frames through the
 * same GetNextImage that applications use. Waiting for a frame and joining the delivery thread in
 * EndAcquisition both happen without the device mutex, since a handler may call back into the
 * camera.
 */
#include "system/CameraDevice.h"

#include "core/Throw.h"
#include "providers/CameraEvents.h"
#include "events/DeliveryGate.h"
#include "features/FeatureNodes.h"
#include "images/ImageFactory.h"
#include "logging/Logger.h"

namespace Corvane::detail {

CameraDevice::CameraDevice(std::shared_ptr<ProviderDevice> device)
    : m_device(std::move(device)), m_features(std::make_shared<CameraNodes>()) {}

// The delivery thread uses a plain pointer to this object, so it has to be stopped before the
// members go.
CameraDevice::~CameraDevice() { StopImageDelivery(); }

bool CameraDevice::OnDeliveryThread() const { return m_deliveryThreadId.load() == std::this_thread::get_id(); }

void CameraDevice::StartImageDelivery() {
    std::lock_guard control(m_deliveryControl);
    // Nothing to do when delivery already runs, when no handler wants images, or when the
    // process-wide gate is closed.
    if (m_deliveryRunning || !Events().WantsImages() || DeliveryGate::Instance().IsClosed()) return;
    // A thread that is still joinable although delivery is off was told to stop without being
    // joined, as happens when the stop came from one of its own handlers.
    if (m_delivery.joinable()) {
        if (OnDeliveryThread()) {
            m_deliveryRunning = true;  // asked from a handler: the running thread simply goes on
            return;
        }
        // The old thread must be joined before m_delivery is assigned again: assigning over a
        // joinable std::thread ends the process.
        m_delivery.join();
    }
    // Set before the thread exists, since its loop would otherwise see false and end at once.
    m_deliveryRunning = true;
    m_delivery = std::thread([this] {
        m_deliveryThreadId.store(std::this_thread::get_id());
        SetThreadName("Corvane-ImageEvents-" + Identity().serialNumber);
        DiagnosticContext context(Identity().serialNumber);
        while (m_deliveryRunning) {
            // Handlers may all be unregistered in mid-stream. The thread then leaves the frames
            // alone, so the application can take them with GetNextImage, and looks again every 5
            // ms.
            if (!Events().WantsImages()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            try {
                // The short 50 ms wait bounds how long a stop request goes unnoticed while no
                // frames arrive. The image is local to the try block, so the thread drops its own
                // reference before it asks for the next one.
                const ImagePtr image = GetNextImage(50, 0);
                Events().DeliverImage(image);
            } catch (const Exception& e) {
                // A timeout only means that no frame came in 50 ms, so the loop asks again at
                // once. Other errors pause for 5 ms to avoid spinning; not-available and abort are
                // left out of the log.
                if (e.GetError() != CORVANE_ERR_TIMEOUT) {
                    if (e.GetError() != CORVANE_ERR_NOT_AVAILABLE && e.GetError() != CORVANE_ERR_ABORT)
                        CORVANE_LOG(LOG_LEVEL_ERROR, "Events", "Image delivery: " << e.GetErrorMessage());
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } catch (const std::exception& e) {
                CORVANE_LOG(LOG_LEVEL_ERROR, "Events", "Image delivery: " << e.what());
            }
        }
    });
}

// Does nothing outside a stream, because BeginAcquisition starts delivery itself if handlers are
// registered by then.
void CameraDevice::ImageHandlersChanged() {
    std::lock_guard lock(m_mutex);
    if (m_streaming) StartImageDelivery();
}

void CameraDevice::StopImageDelivery() {
    std::lock_guard control(m_deliveryControl);
    m_deliveryRunning = false;
    // A thread cannot join itself. When a handler causes the stop, only the flag is cleared and
    // the loop ends after that handler returns.
    if (m_delivery.joinable() && m_delivery.get_id() != std::this_thread::get_id()) m_delivery.join();
}

void CameraDevice::StopEventThreads() { StopImageDelivery(); }

// Reads only an atomic flag, so it can be called with or without the device mutex.
void CameraDevice::RequireValid(const char* operation) const {
    if (!m_valid)
        CORVANE_THROW(CORVANE_ERR_INVALID_HANDLE,
                      operation << " failed: camera " << Identity().serialNumber
                                << " is no longer available (removed, or its system was released)");
}

// Callers hold the device mutex, because m_initialized is a plain bool. Validity is checked first,
// so a removed camera reports an invalid handle rather than asking for Init.
void CameraDevice::RequireInitialized(const char* operation) const {
    RequireValid(operation);
    if (!m_initialized)
        CORVANE_THROW(CORVANE_ERR_NOT_INITIALIZED,
                      "Camera " << Identity().serialNumber << " is not initialized; call Init() first");
}

// A second call on an initialized camera returns quietly. The order matters: connecting yields the
// node map, the typed nodes are bound to it, and only then is the device given those nodes. The
// flag is set last, so if a step throws the camera still counts as uninitialized and Init can be
// called again.
void CameraDevice::Init() {
    std::lock_guard lock(m_mutex);
    RequireValid("Init");
    if (m_initialized) return;
    GenApi::INodeMap& map = m_device->Connect();
    m_map = &map;
    m_features->Bind(&map);
    m_device->Opened(*m_features);
    m_initialized = true;
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << Identity().serialNumber << " initialized");
}

void CameraDevice::DeInit() {
    std::lock_guard lock(m_mutex);
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_BUSY, "DeInit failed: camera " << Identity().serialNumber
                                                                 << " is streaming; call EndAcquisition() first");
    if (!m_initialized) return;
    // The device stops using the typed nodes before they are unbound.
    m_device->Disconnect();
    m_features->Bind(nullptr);
    m_initialized = false;
    // Only memory that came with a keeper is dropped here, and only when no frame is in use, since
    // held images may still point into it. Buffers given without a keeper stay set for the next
    // Init.
    if (m_userBufferKeeper && m_device->FramesInUse() == 0) {
        // Memory lent with its keeper is given back; the camera allocates its own again.
        m_userBuffers.clear();
        m_userBufferKeeper.reset();
    }
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << Identity().serialNumber << " de-initialized");
}

bool CameraDevice::IsInitialized() const {
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

void CameraDevice::BeginAcquisition() {
    std::lock_guard lock(m_mutex);
    RequireInitialized("BeginAcquisition");
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_BUSY, "Camera " << Identity().serialNumber << " is already streaming");
    // An empty buffer list leaves allocation to the SDK. The streaming flag follows the call, so a
    // failed start leaves the camera stopped.
    m_device->StartStream(m_userBuffers);
    m_streaming = true;
    StartImageDelivery();
}

void CameraDevice::EndAcquisition() {
    // Stopping waits for the delivery thread, and a handler holds its image until it returns.
    if (OnDeliveryThread())
        CORVANE_THROW(CORVANE_ERR_BUSY, "EndAcquisition cannot run inside an image event handler of camera "
                                            << Identity().serialNumber
                                            << " (it would wait for the handler itself); call it from another thread");
    // The delivery thread may be inside a handler that calls this camera: stop it unlocked.
    StopImageDelivery();
    std::lock_guard lock(m_mutex);
    if (!m_streaming)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE,
                      "Camera " << Identity().serialNumber << " is not streaming; call BeginAcquisition() first");
    try {
        m_device->StopStream();  // refuses while images are held
    } catch (...) {
        // The stream is still running after a refusal, so delivery resumes and m_streaming stays
        // true. The caller can release its images and call EndAcquisition again.
        StartImageDelivery();
        throw;
    }
    m_streaming = false;
}

bool CameraDevice::IsStreaming() const {
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

bool CameraDevice::IsValid() const { return m_valid; }

// Winds the camera down from any state without complaining about it: streaming ends first, then
// the connection, then reachability. The stream is aborted rather than stopped, because a normal
// stop refuses while images are held and a removed camera cannot wait for that.
void CameraDevice::Invalidate() {
    StopImageDelivery();
    std::lock_guard lock(m_mutex);
    if (m_streaming) {
        m_device->AbortStream();
        m_streaming = false;
    }
    if (m_initialized) {
        m_device->Disconnect();
        m_features->Bind(nullptr);
        m_initialized = false;
    }
    m_device->SetReachable(false);
    m_valid = false;
}

// Makes the camera usable again but does not restore its earlier state: the application has to
// call Init and BeginAcquisition anew.
void CameraDevice::Revalidate() {
    std::lock_guard lock(m_mutex);
    m_device->SetReachable(true);
    m_valid = true;
}

GenApi::INodeMap& CameraDevice::NodeMap() {
    std::lock_guard lock(m_mutex);
    RequireInitialized("GetNodeMap");
    return *m_map;
}

GenApi::INodeMap& CameraDevice::TLDeviceNodeMap() {
    std::lock_guard lock(m_mutex);
    RequireValid("GetTLDeviceNodeMap");
    return m_device->TLDeviceNodeMap();
}

GenApi::INodeMap& CameraDevice::TLStreamNodeMap(uint64_t streamIndex) {
    std::lock_guard lock(m_mutex);
    RequireValid("GetTLStreamNodeMap");
    // Valid indexes run from 0 to the stream count minus one; with one stream, index 1 already
    // throws.
    if (streamIndex >= NumDataStreams())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX, "Camera " << Identity().serialNumber << " has " << NumDataStreams()
                                                           << " data stream(s); there is no stream " << streamIndex);
    return m_device->TLStreamNodeMap();
}

ImagePtr CameraDevice::GetNextImage(uint64_t timeoutMs, uint64_t streamIndex) {
    // No device lock here: the wait must not block other threads' calls.
    RequireValid("GetNextImage");
    if (streamIndex >= NumDataStreams())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX, "Camera " << Identity().serialNumber << " has no stream " << streamIndex);
    // Waits without the device lock, so other threads may stop or trigger meanwhile.
    FrameHandle frame = m_device->NextFrame(timeoutMs);
    ImageGeometry geometry;
    geometry.width = frame.info.width;
    geometry.height = frame.info.height;
    geometry.offsetX = frame.info.offsetX;
    geometry.offsetY = frame.info.offsetY;
    geometry.pixelFormat = frame.info.pixelFormat;
    ImageMetadata metadata;
    metadata.frameID = frame.info.frameId;
    metadata.id = frame.info.frameId;
    metadata.streamIndex = frame.info.streamIndex;
    metadata.timeStamp = frame.info.timestampNs;
    metadata.status = frame.info.status;
    // The release function holds the device weakly, so it does not itself keep the camera alive,
    // and it does nothing once the device is gone.
    std::weak_ptr<CameraDevice> device = weak_from_this();
    auto release = [device, frame] {
        if (auto self = device.lock()) {
            try {
                self->m_device->ReleaseFrame(frame);
            } catch (const Exception&) {
                // Already given back (the acquisition was aborted): nothing to do.
            }
        }
    };
    try {
        m_device->DescribeFrame(frame, metadata);
        PixelStorage pixels;
        pixels.data = frame.data;
        pixels.size = frame.bufferSize;
        pixels.owner = shared_from_this();  // the buffers live in this device's stream
        return MakeFrameImage(geometry, metadata, std::move(pixels), release, frame.info.compressedBytes);
    } catch (...) {
        // The frame was already taken from the stream, so it has to be given back when no image
        // could be built around it.
        release();
        throw;
    }
}

void CameraDevice::RequireNoImageHandlers(const char* operation) const {
    if (Events().WantsImages())
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, operation << " failed: the images of camera " << Identity().serialNumber
                                                         << " go to its registered image event handlers; unregister "
                                                            "them to take images with "
                                                         << operation);
}

unsigned int CameraDevice::NumImagesInUse() const { return static_cast<unsigned int>(m_device->FramesInUse()); }

void CameraDevice::SetUserBuffers(void* memory, uint64_t totalSize, std::shared_ptr<void> keeper) {
    std::lock_guard lock(m_mutex);
    if (m_streaming) CORVANE_THROW(CORVANE_ERR_BUSY, "User buffers cannot change while the camera is streaming");
    if (m_device->FramesInUse() > 0)
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, "User buffers cannot change while images of camera "
                                                       << Identity().serialNumber << " are held; release them first");
    // The old buffers and their keeper go before the new block is checked, so a block that is too
    // small throws and leaves the camera with no user buffers.
    m_userBuffers.clear();
    m_userBufferKeeper.reset();
    if (!memory || totalSize == 0) return;  // back to buffers the SDK allocates
    const size_t payload = m_device->PayloadSize();
    if (payload == 0 || totalSize < payload)
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL,
                      "User memory of " << totalSize << " bytes holds no frame of " << payload << " bytes");
    // The block is cut into whole frames and any remainder stays unused: 3500 bytes with a payload
    // of 1000 give 3 buffers, at offsets 0, 1000 and 2000, and leave 500 bytes over.
    const size_t count = static_cast<size_t>(totalSize / payload);
    for (size_t i = 0; i < count; ++i) m_userBuffers.push_back({static_cast<uint8_t*>(memory) + i * payload, payload});
    m_userBufferKeeper = std::move(keeper);
}

void CameraDevice::SetUserBuffers(void** buffers, uint64_t bufferCount, uint64_t bufferSize) {
    std::lock_guard lock(m_mutex);
    if (m_streaming) CORVANE_THROW(CORVANE_ERR_BUSY, "User buffers cannot change while the camera is streaming");
    if (!buffers && bufferCount > 0) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No buffer list given");
    // Built aside first, so a null entry throws before the current buffers are touched. A count of
    // zero gives an empty list, which means SDK buffers again.
    std::vector<UserBuffer> list;
    for (uint64_t i = 0; i < bufferCount; ++i) {
        if (!buffers[i]) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "User buffer " << i << " is null");
        list.push_back({buffers[i], static_cast<size_t>(bufferSize)});
    }
    m_userBuffers = std::move(list);
    m_userBufferKeeper.reset();
}

uint64_t CameraDevice::UserBufferCount() const {
    std::lock_guard lock(m_mutex);
    return m_userBuffers.size();
}

uint64_t CameraDevice::UserBufferSize() const {
    std::lock_guard lock(m_mutex);
    // Reports the first buffer's size; both setters give every buffer in a list the same size.
    return m_userBuffers.empty() ? 0 : m_userBuffers.front().size;
}

uint64_t CameraDevice::UserBufferTotalSize() const {
    std::lock_guard lock(m_mutex);
    uint64_t total = 0;
    for (const auto& buffer : m_userBuffers) total += buffer.size;
    return total;
}

void CameraDevice::ReadPort(uint64_t address, void* buffer, size_t length) {
    RequireValid("ReadPort");
    m_device->ReadPort(address, buffer, length);
}

void CameraDevice::WritePort(uint64_t address, const void* buffer, size_t length) {
    RequireValid("WritePort");
    m_device->WritePort(address, buffer, length);
}

}  // namespace Corvane::detail
