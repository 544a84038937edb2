/*
 * Forwards the public camera calls to one shared device object, which holds the state and enforces
 * most of the rules on call order. What is added here is argument checking, the split between
 * taking images by hand and receiving them through handlers, and values derived from device state,
 * such as access mode and buffer ownership. Registering a handler that can receive images also
 * prompts the device to start its delivery thread if it is already streaming.
 */
#include "Corvane/CameraBase.h"

#include "core/Throw.h"
#include "providers/CameraEvents.h"
#include "system/CameraDevice.h"

namespace Corvane {

ICameraBase::ICameraBase(GenApi::INodeMap* tlDeviceMap, GenApi::INodeMap* tlStreamMap)
    : TLDevice(tlDeviceMap), TLStream(tlStreamMap) {}

// The base class is built before the member, so both node maps are fetched while the parameter
// still holds the device; only then is it moved away. Fetching the stream map requires a valid
// device that has a stream 0, otherwise construction throws.
CameraBase::CameraBase(std::shared_ptr<detail::CameraDevice> device)
    : ICameraBase(&device->TLDeviceNodeMap(), &device->TLStreamNodeMap(0)), m_device(std::move(device)) {}
CameraBase::~CameraBase() = default;

detail::CameraDevice& CameraBase::Device() const { return *m_device; }

void CameraBase::Init() { m_device->Init(); }
void CameraBase::DeInit() { m_device->DeInit(); }
bool CameraBase::IsInitialized() { return m_device->IsInitialized(); }
bool CameraBase::IsValid() { return m_device->IsValid(); }
GenApi::INodeMap& CameraBase::GetNodeMap() const { return m_device->NodeMap(); }
GenApi::INodeMap& CameraBase::GetTLDeviceNodeMap() const { return m_device->TLDeviceNodeMap(); }
GenApi::INodeMap& CameraBase::GetTLStreamNodeMap(uint64_t streamIndex) const {
    return m_device->TLStreamNodeMap(streamIndex);
}
// Validity is tested first: a removed camera gives NA, a present one RO until Init has succeeded
// and RW from then until DeInit.
GenApi::EAccessMode CameraBase::GetAccessMode() const {
    if (!m_device->IsValid()) return GenApi::NA;
    return m_device->IsInitialized() ? GenApi::RW : GenApi::RO;
}
void CameraBase::ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) { m_device->ReadPort(iAddress, pBuffer, iSize); }
void CameraBase::WritePort(uint64_t iAddress, const void* pBuffer, size_t iSize) {
    m_device->WritePort(iAddress, pBuffer, iSize);
}
void CameraBase::BeginAcquisition() { m_device->BeginAcquisition(); }
void CameraBase::EndAcquisition() { m_device->EndAcquisition(); }

// Ownership is not stored but follows from the buffer list: one or more user buffers means USER,
// an empty list means SYSTEM.
BufferOwnership CameraBase::GetBufferOwnership() const {
    return m_device->UserBufferCount() > 0 ? BUFFER_OWNERSHIP_USER : BUFFER_OWNERSHIP_SYSTEM;
}
void CameraBase::SetBufferOwnership(const BufferOwnership mode) {
    if (mode != BUFFER_OWNERSHIP_SYSTEM && mode != BUFFER_OWNERSHIP_USER)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Unknown buffer ownership " << static_cast<int>(mode));
    // Choosing SYSTEM empties the user buffer list, with the device's refusals while streaming or
    // while images are held. Choosing USER changes nothing and only succeeds when buffers were
    // given earlier.
    if (mode == BUFFER_OWNERSHIP_SYSTEM) m_device->SetUserBuffers(nullptr, 0, nullptr);
    else if (m_device->UserBufferCount() == 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Give the camera user buffers first (SetUserBuffers)");
}
uint64_t CameraBase::GetUserBufferCount() const { return m_device->UserBufferCount(); }
uint64_t CameraBase::GetUserBufferSize() const { return m_device->UserBufferSize(); }
uint64_t CameraBase::GetUserBufferTotalSize() const { return m_device->UserBufferTotalSize(); }
void CameraBase::SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) {
    m_device->SetUserBuffers(pMemBuffers, totalSize, nullptr);
}
void CameraBase::SetUserBuffers(void* const pMemBuffers, uint64_t totalSize, std::shared_ptr<void> keeper) {
    m_device->SetUserBuffers(pMemBuffers, totalSize, std::move(keeper));
}
void CameraBase::SetUserBuffers(void** const ppMemBuffers, const uint64_t bufferCount, const uint64_t bufferSize) {
    m_device->SetUserBuffers(ppMemBuffers, bufferCount, bufferSize);
}

ImagePtr CameraBase::GetNextImage(uint64_t grabTimeout, uint64_t streamID) {
    m_device->RequireNoImageHandlers("GetNextImage");
    return m_device->GetNextImage(grabTimeout, streamID);
}

// Asks once per data stream, in index order. The timeout applies to each wait separately, so two
// streams with 1000 ms can take about 2000 ms. If one wait throws, the images gathered so far go
// away with the list and none are returned.
ImageList CameraBase::GetNextImageSync(uint64_t grabTimeout) {
    m_device->RequireNoImageHandlers("GetNextImageSync");
    ImageList list;
    for (uint64_t stream = 0; stream < m_device->NumDataStreams(); ++stream)
        list.Add(m_device->GetNextImage(grabTimeout, stream));
    return list;
}

GenICam::gcstring CameraBase::GetUniqueID() { return GenICam::gcstring(m_device->Identity().deviceID.c_str()); }
bool CameraBase::IsStreaming() const { return m_device->IsStreaming(); }
GenICam::gcstring CameraBase::GetGuiXml() const { return GenICam::gcstring(); }

void CameraBase::RegisterEventHandler(EventHandler& handler) {
    m_device->Events().Register(handler);
    // Must follow the registration, because the delivery thread is only started when the event
    // registry already reports a handler that wants images.
    m_device->ImageHandlersChanged();
}
void CameraBase::RegisterEventHandler(DeviceEventHandler& handler, const GenICam::gcstring& eventName) {
    m_device->Events().Register(handler, eventName.c_str());
}
void CameraBase::RegisterEventHandler(ImageEventHandler& handler, uint64_t streamIndex) {
    m_device->Events().Register(handler, streamIndex);
    m_device->ImageHandlersChanged();
}
// The delivery thread needs no notice here: it checks before each frame whether images are still
// wanted, and idles if not.
void CameraBase::UnregisterEventHandler(EventHandler& handler) { m_device->Events().Unregister(handler); }

unsigned int CameraBase::GetNumImagesInUse() { return m_device->NumImagesInUse(); }
unsigned int CameraBase::GetNumDataStreams() { return static_cast<unsigned int>(m_device->NumDataStreams()); }
unsigned int CameraBase::DiscoverMaxPacketSize() {
    // An address of zero marks a camera without an IP address, for which a packet size has no
    // meaning.
    if (m_device->Identity().ipAddress == 0)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "Packet size discovery is for GigE Vision cameras only");
    return 9000;
}
void CameraBase::ForceIP() {
    if (m_device->Identity().ipAddress == 0)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "ForceIP is for GigE Vision cameras only");
}

}  // namespace Corvane
