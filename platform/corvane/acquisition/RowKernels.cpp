#include "acquisition/RowKernels.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define CORVANE_VECTOR_KERNEL
#endif

namespace Corvane::detail::kernels {

CORVANE_VECTOR_KERNEL
void ShadeRow(const uint16_t* scene, int32_t shade, int32_t* out, size_t n, bool add) {
    if (add)
        for (size_t x = 0; x < n; ++x) out[x] += (int32_t(scene[x]) * shade) >> 8;
    else
        for (size_t x = 0; x < n; ++x) out[x] = (int32_t(scene[x]) * shade) >> 8;
}

CORVANE_VECTOR_KERNEL
void FillRow(int32_t value, int32_t* out, size_t n, bool add) {
    if (add)
        for (size_t x = 0; x < n; ++x) out[x] += value;
    else
        for (size_t x = 0; x < n; ++x) out[x] = value;
}

CORVANE_VECTOR_KERNEL
void ApplyAnalog(const int32_t* in, const float* noise, float scale, float black, uint16_t* out, size_t n) {
    for (size_t x = 0; x < n; ++x) {
        // Clamp the top as a float (beyond int32 range), the bottom as an integer: cheaper
        // than two float clamps, and a large negative value converts to INT32_MIN anyway.
        const float v = float(in[x]) * scale + black + noise[x];
        const int32_t i = int32_t(v < 65535.f ? v : 65535.f);
        out[x] = uint16_t(i > 0 ? i : 0);
    }
}

CORVANE_VECTOR_KERNEL
void DivideRow(const int32_t* in, int32_t divisor, uint16_t* out, size_t n) {
    for (size_t x = 0; x < n; ++x) out[x] = uint16_t(in[x] / divisor);
}

CORVANE_VECTOR_KERNEL
void HighBytes(const uint16_t* in, uint8_t* out, size_t n) {
    for (size_t x = 0; x < n; ++x) out[x] = uint8_t(in[x] >> 8);
}

CORVANE_VECTOR_KERNEL
void LittleEndianWords(const uint16_t* in, unsigned shift, uint8_t* out, size_t n) {
    for (size_t x = 0; x < n; ++x) {
        const uint16_t v = uint16_t(in[x] >> shift);
        out[2 * x] = uint8_t(v);
        out[2 * x + 1] = uint8_t(v >> 8);
    }
}

CORVANE_VECTOR_KERNEL
void RgbToYCbCr(const uint16_t* r, const uint16_t* g, const uint16_t* b, uint8_t* y, uint8_t* cb, uint8_t* cr,
                size_t n) {
    // Coefficients in 1/65536; each row of the matrix sums exactly to 1 or 0 so white stays
    // 255/128/128. The offsets keep the sums positive, so the shift rounds to nearest.
    for (size_t x = 0; x < n; ++x) {
        const int32_t ri = r[x] >> 8, gi = g[x] >> 8, bi = b[x] >> 8;
        const int32_t yv = (19595 * ri + 38470 * gi + 7471 * bi + 32768) >> 16;
        const int32_t cbv = (-11059 * ri - 21709 * gi + 32768 * bi + 32768 + (128 << 16)) >> 16;
        const int32_t crv = (32768 * ri - 27439 * gi - 5329 * bi + 32768 + (128 << 16)) >> 16;
        y[x] = uint8_t(std::min(yv, 255));
        cb[x] = uint8_t(std::min(std::max(cbv, 0), 255));
        cr[x] = uint8_t(std::min(std::max(crv, 0), 255));
    }
}

}  // namespace Corvane::detail::kernels
