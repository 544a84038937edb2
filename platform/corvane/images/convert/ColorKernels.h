// Channel arrangement between the engine's working order (red, green, blue, alpha) and a
// target: reordering to blue first, adding or dropping alpha, grey to colour (the sample in
// every channel, alpha at full scale) and colour to grey. Grey is BT.601 luma,
// Y = 0.299 R + 0.587 G + 0.114 B, in 1/65536 (19595, 38470, 7471), rounded to nearest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::convert {

// `in` has 1, 3 or 4 samples a pixel in working order; `out` gets 1, 3 or 4, blue first if `bgr`.
// Alpha is copied when both sides have it and set to `fullScale` otherwise.
void ArrangeRow(const uint8_t* in, unsigned inChannels, uint8_t* out, unsigned outChannels, bool bgr, size_t width);
void ArrangeRow(const uint16_t* in, unsigned inChannels, uint16_t* out, unsigned outChannels, bool bgr, size_t width,
                uint16_t fullScale);

}  // namespace Corvane::detail::convert
