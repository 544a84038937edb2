// The image a file reader fills: sized only after the file's dimensions pass the limits, so a
// lying header cannot make the reader allocate more than the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvane/Image.h"

namespace Corvane::detail {

struct DecodeLimits {
    // Decoded pixel bytes one image may take; a larger image is refused before decoding.
    uint64_t maxImageBytes = uint64_t(1) << 30;
};

class DecodedImage {
public:
    // Throws CORVANE_ERR_IO naming `source` for an empty or oversized image.
    DecodedImage(const std::string& source, uint64_t width, uint64_t height, PixelFormatEnums format,
                 const DecodeLimits& limits);

    uint8_t* Row(size_t y) const { return m_data + y * m_stride; }
    size_t Stride() const { return m_stride; }
    ImagePtr Take() { return std::move(m_image); }

private:
    ImagePtr m_image;
    uint8_t* m_data = nullptr;
    size_t m_stride = 0;
};

}  // namespace Corvane::detail
