// The smart pointer to a camera.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/Camera.h"

namespace Corvane {

class CORVANE_API CameraPtr : public BasePtr<Camera, ICameraBase> {
public:
    // A null pointer.
    CameraPtr() noexcept {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    CameraPtr(int nMustBeNull) : BasePtr<Camera, ICameraBase>(nMustBeNull) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    CameraPtr(long nMustBeNull) : BasePtr<Camera, ICameraBase>(nMustBeNull) {}
    // A null pointer.
    CameraPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    CameraPtr(const BasePtr<Camera, ICameraBase>& other) : BasePtr<Camera, ICameraBase>(other) {}
    explicit CameraPtr(std::shared_ptr<ICameraBase> camera) noexcept
        : BasePtr<Camera, ICameraBase>(std::move(camera)) {}
#endif
};

}  // namespace Corvane
