/*
 * Passes each camera call on to a shared CameraDevice, which holds the state and enforces the
 * order of calls. Wrappers around the same device therefore see the same state. The constructor
 * refuses a null device, so the other methods use the pointer unchecked.
 */
#include "Corvane/CameraBase.h"

#include "core/Throw.h"
#include "devices/CameraDevice.h"

namespace Corvane {

// The check reads the member, since the parameter is empty after the move.
CameraBase::CameraBase(std::shared_ptr<detail::CameraDevice> device) : m_device(std::move(device)) {
    if (!m_device) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "A camera needs a device");
}
CameraBase::~CameraBase() = default;

detail::CameraDevice& CameraBase::Device() const { return *m_device; }

void CameraBase::Init() { m_device->Init(); }
void CameraBase::DeInit() { m_device->DeInit(); }
bool CameraBase::IsInitialized() { return m_device->IsInitialized(); }
bool CameraBase::IsValid() { return m_device->IsValid(); }
void CameraBase::BeginAcquisition() { m_device->BeginAcquisition(); }
void CameraBase::EndAcquisition() { m_device->EndAcquisition(); }
bool CameraBase::IsStreaming() const { return m_device->IsStreaming(); }
GenICam::gcstring CameraBase::GetUniqueID() { return GenICam::gcstring(m_device->Identity().deviceID.c_str()); }

Camera::Camera(std::shared_ptr<detail::CameraDevice> device) : CameraBase(std::move(device)) {}
Camera::~Camera() = default;

}  // namespace Corvane
