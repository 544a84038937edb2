#include "Corvane/Camera.h"

#include "system/CameraDevice.h"
#include "features/FeatureNodes.h"

namespace Corvane {

// The members refer to the device's feature nodes, which its Init binds and DeInit unbinds.
Camera::Camera(std::shared_ptr<detail::CameraDevice> device)
    : CameraBase(device),
      m_nodes(device->Features())
#define CORVANE_FEATURE(Interface, Name) , Name(m_nodes->Name)
#define CORVANE_ENUM_FEATURE(Name, EnumType) , Name(m_nodes->Name)
#include "Corvane/CameraFeatures.inc"
{
}

Camera::~Camera() = default;
void Camera::Init() { CameraBase::Init(); }
void Camera::DeInit() { CameraBase::DeInit(); }

}  // namespace Corvane
