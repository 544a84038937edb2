// The engine's working images: rows of interleaved 8- or 16-bit samples in red, green, blue
// (alpha) order, or one sample a pixel (monochrome or a mosaic).
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/PixelFormatInfo.h"

namespace Corvane::detail::convert {

struct Samples {
    uint8_t* data = nullptr;
    size_t stride = 0;  // bytes
    size_t width = 0, height = 0;
    unsigned channels = 1;
    unsigned bits = 8;  // significant bits; 8 means one byte a sample, more a 16-bit word
    ColorFilter filter = ColorFilter::None;

    bool Wide() const { return bits > 8; }
    template <class T>
    T* Row(size_t y) const {
        return reinterpret_cast<T*>(data + y * stride);
    }
};

// Where interpolated colour goes: 3 or 4 samples a pixel, red or blue first, a constant alpha.
struct ColorTarget {
    uint8_t* data = nullptr;
    size_t stride = 0;
    unsigned channels = 3;
    bool bgr = false;
    uint32_t alpha = 0;
};

}  // namespace Corvane::detail::convert
