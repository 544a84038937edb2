// The smart pointer to an image.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/IImage.h"

namespace Corvane {

class CORVANE_API ImagePtr : public BasePtr<IImage> {
public:
    ImagePtr() noexcept {}
    ImagePtr(int nMustBeNull) : BasePtr<IImage>(nMustBeNull) {}
    ImagePtr(long nMustBeNull) : BasePtr<IImage>(nMustBeNull) {}
    ImagePtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    ImagePtr(const BasePtr<IImage>& other) : BasePtr<IImage>(other) {}
    explicit ImagePtr(std::shared_ptr<IImage> image) noexcept : BasePtr<IImage>(std::move(image)) {}
#endif
};

}  // namespace Corvane
