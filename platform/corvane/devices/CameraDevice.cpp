/*
 * Enforces the order Init, BeginAcquisition, EndAcquisition, DeInit with three flags: valid,
 * initialized and streaming. Each method takes m_mutex, checks the flags and only then changes
 * them, so a refused call leaves the state as it was. Invalidate may come at any point and clears
 * all three.
 */
#include "devices/CameraDevice.h"

#include "core/Throw.h"
#include "logging/Logger.h"

namespace Corvane::detail {

CameraDevice::CameraDevice(CameraIdentity identity) : m_identity(std::move(identity)) {}

// Callers hold m_mutex and call this before changing anything.
void CameraDevice::RequireValid(const char* operation) const {
    if (!m_valid)
        CORVANE_THROW(CORVANE_ERR_INVALID_HANDLE,
                      operation << " failed: camera " << m_identity.serialNumber
                                << " is no longer available (removed, or its system was released)");
}

// Calling it again on an initialized camera succeeds.
void CameraDevice::Init() {
    std::lock_guard lock(m_mutex);
    RequireValid("Init");
    m_initialized = true;
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << m_identity.serialNumber << " initialized");
}

// Validity is not required, so a removed camera can still be de-initialized.
void CameraDevice::DeInit() {
    std::lock_guard lock(m_mutex);
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_BUSY, "DeInit failed: camera " << m_identity.serialNumber
                                                                 << " is streaming; call EndAcquisition() first");
    m_initialized = false;
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << m_identity.serialNumber << " de-initialized");
}

bool CameraDevice::IsInitialized() const {
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

// Validity is checked first: Invalidate also clears m_initialized, and a removed camera would
// otherwise be told to call Init().
void CameraDevice::BeginAcquisition() {
    std::lock_guard lock(m_mutex);
    RequireValid("BeginAcquisition");
    if (!m_initialized)
        CORVANE_THROW(CORVANE_ERR_NOT_INITIALIZED,
                      "Camera " << m_identity.serialNumber << " is not initialized; call Init() first");
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_BUSY, "Camera " << m_identity.serialNumber << " is already streaming");
    m_streaming = true;
    CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition", "Acquisition started on camera " << m_identity.serialNumber);
}

// After Invalidate this throws, since streaming has already ended.
void CameraDevice::EndAcquisition() {
    std::lock_guard lock(m_mutex);
    if (!m_streaming)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE,
                      "Camera " << m_identity.serialNumber << " is not streaming; call BeginAcquisition() first");
    m_streaming = false;
    CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition", "Acquisition stopped on camera " << m_identity.serialNumber);
}

bool CameraDevice::IsStreaming() const {
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

bool CameraDevice::IsValid() const {
    std::lock_guard lock(m_mutex);
    return m_valid;
}

// Cleared under one lock, so no other method finds a removed camera still streaming.
void CameraDevice::Invalidate() {
    std::lock_guard lock(m_mutex);
    m_valid = false;
    m_streaming = false;
    m_initialized = false;
}

}  // namespace Corvane::detail
