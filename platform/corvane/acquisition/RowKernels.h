// The per-pixel loops of frame rendering, kept apart so they can be built for wider vector
// units: each is compiled for AVX2 and for the baseline, and the loader picks the one the CPU
// runs. Everything else in the library stays baseline code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::kernels {

// out[x] (=|+=) scene[x] * shade / 256
void ShadeRow(const uint16_t* scene, int32_t shade, int32_t* out, size_t n, bool add);
// out[x] (=|+=) value
void FillRow(int32_t value, int32_t* out, size_t n, bool add);
// out[x] = clamp(in[x] * scale + black + noise[x], 0, 65535)
void ApplyAnalog(const int32_t* in, const float* noise, float scale, float black, uint16_t* out, size_t n);
// out[x] = in[x] / divisor
void DivideRow(const int32_t* in, int32_t divisor, uint16_t* out, size_t n);
// 16-bit samples to their high byte.
void HighBytes(const uint16_t* in, uint8_t* out, size_t n);
// 16-bit samples shifted right, stored as little-endian words.
void LittleEndianWords(const uint16_t* in, unsigned shift, uint8_t* out, size_t n);
// BT.601 full range of the high bytes of r, g, b; rounded to nearest, clamped.
void RgbToYCbCr(const uint16_t* r, const uint16_t* g, const uint16_t* b, uint8_t* y, uint8_t* cb, uint8_t* cr, size_t n);

}  // namespace Corvane::detail::kernels
