// What the file writers read from an image: its rows as interleaved grey, RGB or RGBA samples
// of 8 or 16 bits (native byte order), after checking that the image's memory holds every
// row and that the file format can hold its pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/IImage.h"

namespace Corvane::detail {

// What a file format can hold; checked before anything is written.
struct FileCapabilities {
    const char* formatName;
    bool grey = true;
    bool rgb = true;
    bool rgba = true;
    bool sixteenBit = true;
    bool bilevel = false;  // Mono1p, one bit a pixel
};

class PixelSource {
public:
    // Throws CORVANE_ERR_IM_NOT_SUPPORTED naming the pixel format and the file format when
    // the file cannot hold the image, CORVANE_ERR_INVALID_BUFFER when the image's memory is
    // smaller than its geometry.
    PixelSource(const IImage& image, const FileCapabilities& capabilities);

    size_t Width() const { return m_width; }
    size_t Height() const { return m_height; }
    unsigned Channels() const { return m_channels; }            // 1 grey, 3 RGB, 4 RGBA
    unsigned BitsPerSample() const { return m_bitsPerSample; }  // 1 (bilevel), 8 or 16
    unsigned SignificantBits() const { return m_significantBits; }  // 1, 8, 10, 12, 14 or 16
    // Bilevel rows hold eight pixels a byte, the first in the lowest bit.
    size_t RowBytes() const { return (m_width * m_channels * m_bitsPerSample + 7) / 8; }
    // Row y in R, G, B(, A) order; BGR rows are reordered into `scratch`.
    const uint8_t* Row(size_t y, std::vector<uint8_t>& scratch) const;
    // Row y as the image holds it, for writers that reorder samples themselves.
    const uint8_t* StoredRow(size_t y) const { return m_data + y * m_stride; }
    bool StoredAsBgr() const { return m_swapRedBlue; }

private:
    std::shared_ptr<const void> m_memory;  // keeps the pixels valid while we write
    const uint8_t* m_data = nullptr;
    size_t m_width = 0, m_height = 0, m_stride = 0;
    unsigned m_channels = 1, m_bitsPerSample = 8, m_significantBits = 8;
    bool m_swapRedBlue = false;
};

}  // namespace Corvane::detail
