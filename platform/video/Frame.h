// One image waiting to be encoded: tightly packed 8-bit rows the writer owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::Video::detail {

enum class SampleLayout { Gray8, Rgb24, Bgr24 };

inline size_t BytesPerPixel(SampleLayout layout) { return layout == SampleLayout::Gray8 ? 1 : 3; }

struct Frame {
    std::vector<uint8_t> pixels;
    size_t width = 0;
    size_t height = 0;
    SampleLayout layout = SampleLayout::Gray8;

    size_t RowBytes() const { return width * BytesPerPixel(layout); }
};

}  // namespace Corvane::Video::detail
