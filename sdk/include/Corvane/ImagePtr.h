// The smart pointer to an image.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/IImage.h"

namespace Corvane {

class CORVANE_API ImagePtr : public BasePtr<IImage> {
public:
    // A null pointer; assign an image to it.
    ImagePtr() noexcept {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    ImagePtr(int nMustBeNull) : BasePtr<IImage>(nMustBeNull) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    ImagePtr(long nMustBeNull) : BasePtr<IImage>(nMustBeNull) {}
    // A null pointer.
    ImagePtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    ImagePtr(const BasePtr<IImage>& other) : BasePtr<IImage>(other) {}
    explicit ImagePtr(std::shared_ptr<IImage> image) noexcept : BasePtr<IImage>(std::move(image)) {}
#endif
};

}  // namespace Corvane
