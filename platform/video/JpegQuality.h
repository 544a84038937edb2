// JPEG quantisation tables for a quality of 1 to 100, scaled from the baseline tables of the
// JPEG standard (Annex K) the way the common JPEG libraries scale them, so that "quality 75"
// means what it means for still images.
#pragma once

#include <array>
#include <cstdint>

namespace Corvane::Video::detail {

struct JpegQuantTables {
    // 64 divisors each, in natural (row by row) order.
    std::array<uint16_t, 64> luma;
    std::array<uint16_t, 64> chroma;
};

JpegQuantTables QuantTablesForQuality(unsigned quality);

}  // namespace Corvane::Video::detail
