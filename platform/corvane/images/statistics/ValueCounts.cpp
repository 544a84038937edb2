/*
 * Tallies sample values into counter tables owned by the caller. The counters are added to and
 * never cleared here, so successive calls accumulate over rows and the caller must zero them
 * first. Bytes and words are counted directly, while CountHsl sends each RGB pixel through HslOf
 * and raises one counter in each of three tables.
 */
#include "images/statistics/ValueCounts.h"

#include <algorithm>
#include <cstring>

namespace Corvane::detail::statistics {

void CountBytes(const uint8_t* data, size_t count, size_t step, uint32_t* counts) {
    // Four tables: runs of equal values would otherwise serialise on one counter.
    uint32_t tables[4][256];
    std::memset(tables, 0, sizeof tables);
    size_t i = 0;
    if (step == 1) {
        // Contiguous bytes are read eight at a time; memcpy allows any alignment. Byte order does
        // not matter, because the four tables are summed in the end.
        for (; i + 8 <= count; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            ++tables[0][word & 0xFF];
            ++tables[1][(word >> 8) & 0xFF];
            ++tables[2][(word >> 16) & 0xFF];
            ++tables[3][(word >> 24) & 0xFF];
            ++tables[0][(word >> 32) & 0xFF];
            ++tables[1][(word >> 40) & 0xFF];
            ++tables[2][(word >> 48) & 0xFF];
            ++tables[3][word >> 56];
        }
    } else {
        for (; i + 4 <= count; i += 4) {
            ++tables[0][data[i * step]];
            ++tables[1][data[(i + 1) * step]];
            ++tables[2][data[(i + 2) * step]];
            ++tables[3][data[(i + 3) * step]];
        }
    }
    // The remainder: at most seven samples after the contiguous loop, three after the stepped one.
    for (; i < count; ++i) ++tables[0][data[i * step]];
    for (size_t v = 0; v < 256; ++v) counts[v] += tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v];
}

void CountWords(const uint16_t* data, size_t count, size_t step, unsigned bits, uint32_t* counts) {
    // Masking keeps the index below 2^bits even when a word has higher bits set.
    const uint16_t mask = static_cast<uint16_t>((1u << bits) - 1u);
    for (size_t i = 0; i < count; ++i) ++counts[data[i * step] & mask];
}

namespace {

// round(numerator / denominator), half up, for a positive denominator.
int RoundedQuotient(int numerator, int denominator) {
    // Integer division truncates toward zero, so negative values need their own branch to round
    // half up: 3/2 gives 2 and -3/2 gives -1.
    const int twice = 2 * numerator + denominator;
    const int d = 2 * denominator;
    return twice >= 0 ? twice / d : -((-twice + d - 1) / d);
}

}  // namespace

// For (255, 128, 0): lightness 25500/510 = 50, hue 7680/255 rounded to 30, saturation 25500/255 =
// 100.
Hsl HslOf(unsigned r, unsigned g, unsigned b) {
    const int hi = static_cast<int>(std::max({r, g, b})), lo = static_cast<int>(std::min({r, g, b}));
    const int c = hi - lo, sum = hi + lo;
    Hsl hsl{0, 0, static_cast<unsigned>(RoundedQuotient(100 * sum, 510))};
    // Greys keep hue and saturation 0. Returning here also keeps both divisors below positive,
    // since unequal components put sum between 1 and 509.
    if (c == 0) return hsl;
    const int R = static_cast<int>(r), G = static_cast<int>(g), B = static_cast<int>(b);
    int numerator;
    if (R == hi) numerator = 60 * (G - B);
    else if (G == hi) numerator = 60 * (B - R) + 120 * c;
    else numerator = 60 * (R - G) + 240 * c;
    // Hue is negative when red is largest and blue exceeds green: (255, 0, 255) gives -60, which
    // wraps to 300.
    hsl.hue = static_cast<unsigned>(((RoundedQuotient(numerator, c) % 360) + 360) % 360);
    hsl.saturation = static_cast<unsigned>(RoundedQuotient(100 * c, 255 - std::abs(sum - 255)));
    return hsl;
}

void CountHsl(const uint8_t* rgb, size_t pixels, uint32_t* hue, uint32_t* saturation, uint32_t* lightness) {
    for (size_t i = 0; i < pixels; ++i, rgb += 3) {
        const Hsl hsl = HslOf(rgb[0], rgb[1], rgb[2]);
        ++hue[hsl.hue];
        ++saturation[hsl.saturation];
        ++lightness[hsl.lightness];
    }
}

}  // namespace Corvane::detail::statistics
