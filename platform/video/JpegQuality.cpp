/*
 * Scales two base tables by a percentage derived from the quality.
 */
#include "JpegQuality.h"

#include <algorithm>

namespace Corvane::Video::detail {
namespace {

constexpr std::array<uint16_t, 64> kLuma = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<uint16_t, 64> kChroma = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Rounds to nearest and keeps entries within 1 to 255: a divisor must not be zero, and baseline
// JPEG stores eight bits for each.
std::array<uint16_t, 64> Scaled(const std::array<uint16_t, 64>& base, unsigned scale) {
    std::array<uint16_t, 64> table{};
    for (size_t i = 0; i < base.size(); ++i)
        table[i] = static_cast<uint16_t>(std::clamp<unsigned>((base[i] * scale + 50) / 100, 1, 255));
    return table;
}

}  // namespace

// Quality 50 gives 100 percent, the base tables unchanged. Quality 75 gives 50, so 16 becomes (16
// * 50 + 50) / 100 = 8; quality 100 gives 0, and the clamp makes every divisor 1.
JpegQuantTables QuantTablesForQuality(unsigned quality) {
    quality = std::clamp(quality, 1u, 100u);
    const unsigned scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    return {Scaled(kLuma, scale), Scaled(kChroma, scale)};
}

}  // namespace Corvane::Video::detail
