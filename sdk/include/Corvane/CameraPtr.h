// The smart pointer to a camera.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/Camera.h"

namespace Corvane {

class CORVANE_API CameraPtr : public BasePtr<Camera, ICameraBase> {
public:
    CameraPtr() noexcept {}
    CameraPtr(int nMustBeNull) : BasePtr<Camera, ICameraBase>(nMustBeNull) {}
    CameraPtr(long nMustBeNull) : BasePtr<Camera, ICameraBase>(nMustBeNull) {}
    CameraPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    CameraPtr(const BasePtr<Camera, ICameraBase>& other) : BasePtr<Camera, ICameraBase>(other) {}
    explicit CameraPtr(std::shared_ptr<ICameraBase> camera) noexcept
        : BasePtr<Camera, ICameraBase>(std::move(camera)) {}
#endif
};

}  // namespace Corvane
