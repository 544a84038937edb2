/*
 * Works out the bytes a row and a whole image take, refusing sizes that would overflow size_t
 * instead of letting them wrap.
 */
#include <limits>


#include "core/Throw.h"
#include "images/ImageState.h"

namespace Corvane::detail {

namespace {
constexpr size_t kMax = std::numeric_limits<size_t>::max();

size_t CheckedMultiply(size_t a, size_t b, const char* what) {
    // Dividing the maximum tests the product without computing it; zero is excluded first because
    // it cannot be a divisor.
    if (a != 0 && b > kMax / a) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image's " << what << " is too large");
    return a * b;
}

size_t CheckedAdd(size_t a, size_t b, const char* what) {
    if (b > kMax - a) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image's " << what << " is too large");
    return a + b;
}
}  // namespace

size_t ImageGeometry::Stride() const {
    const auto& info = PixelFormatInfoOf(pixelFormat);
    const size_t bits = CheckedMultiply(width, info.bitsPerPixel, "width");
    // A part byte counts as a whole one: 5 pixels of 12 bits are 60 bits, so 8 bytes, then the
    // padding.
    return CheckedAdd(bits / 8 + (bits % 8 != 0), xPadding, "row size");
}

size_t ImageGeometry::ImageBytes() const {
    return CheckedAdd(CheckedMultiply(Stride(), height, "size"), yPadding, "size");
}

}  // namespace Corvane::detail
