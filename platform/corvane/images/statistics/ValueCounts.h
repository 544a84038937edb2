// Counting how often each value occurs in rows of samples: the hot loops of the statistics.
// Counters are 32-bit; callers keep each call below 2^32 samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::statistics {

// Every `step`-th byte from `data`, `count` of them, into counts[0..255].
void CountBytes(const uint8_t* data, size_t count, size_t step, uint32_t* counts);

// 16-bit values (every `step`-th), masked to their low `bits`, into counts[0..2^bits - 1].
void CountWords(const uint16_t* data, size_t count, size_t step, unsigned bits, uint32_t* counts);

// Hue (0..359 degrees), saturation and lightness (0..100 percent) of `pixels` RGB8 pixels, as
// ImageStatistics.h defines them.
void CountHsl(const uint8_t* rgb, size_t pixels, uint32_t* hue, uint32_t* saturation, uint32_t* lightness);

// The same three values of one pixel (for tables and tests).
struct Hsl {
    unsigned hue, saturation, lightness;
};
Hsl HslOf(unsigned r, unsigned g, unsigned b);

}  // namespace Corvane::detail::statistics
