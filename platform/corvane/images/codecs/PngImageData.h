// The image data of a non-interlaced PNG: rows filtered as libpng filters them (each row with
// the filter whose output has the smallest sum of absolute values) and deflated by zlib at the
// requested level, in bands of rows on several threads. Each band after the first starts from
// the last 32 KB of its predecessor as dictionary and all but the last end on a byte boundary,
// so the bands join into one zlib stream that compresses nearly as well as a single pass.
#pragma once

#include <cstdint>
#include <vector>

#include "images/codecs/PixelSource.h"

namespace Corvane::detail {

struct PngImageData {
    std::vector<std::vector<uint8_t>> parts;  // the zlib stream, in order, to go into IDAT chunks
};

PngImageData CompressPngImageData(const PixelSource& source, int level);

}  // namespace Corvane::detail
