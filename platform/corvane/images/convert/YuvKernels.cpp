#include "images/convert/YuvKernels.h"

#include <algorithm>
#include <cmath>

#include "images/convert/InterleaveSimd.h"
#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

constexpr int kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);

// Decoding: R = ky (Y - y0) + rv (V - 128), G = ky (Y - y0) - gu (U - 128) - gv (V - 128),
// B = ky (Y - y0) + bu (U - 128), in 1/65536.
struct DecodeMatrix {
    int32_t y0, ky, rv, gu, gv, bu;
};
// Encoding: Y = y0 + yr R + yg G + yb B, U = 128 + ur R + ug G + ub B, V likewise, in 1/65536.
struct EncodeMatrix {
    int32_t y0, yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

struct Coefficients {
    double kr, kb;
    bool video;
};

Coefficients CoefficientsOf(YuvMatrix m) {
    switch (m) {
        case YuvMatrix::Bt709Video: return {0.2126, 0.0722, true};
        case YuvMatrix::Bt601Video: return {0.299, 0.114, true};
        default: return {0.299, 0.114, false};
    }
}

int32_t Fixed(double v) { return int32_t(std::lround(v * (1 << kShift))); }

DecodeMatrix DecodeOf(YuvMatrix m) {
    const auto [kr, kb, video] = CoefficientsOf(m);
    const double kg = 1.0 - kr - kb;
    const double ys = video ? 255.0 / 219.0 : 1.0, cs = video ? 255.0 / 224.0 : 1.0;
    return {video ? 16 : 0,
            Fixed(ys),
            Fixed(2.0 * (1.0 - kr) * cs),
            Fixed(2.0 * (1.0 - kb) * kb / kg * cs),
            Fixed(2.0 * (1.0 - kr) * kr / kg * cs),
            Fixed(2.0 * (1.0 - kb) * cs)};
}

EncodeMatrix EncodeOf(YuvMatrix m) {
    const auto [kr, kb, video] = CoefficientsOf(m);
    const double kg = 1.0 - kr - kb;
    const double ys = video ? 219.0 / 255.0 : 1.0, cs = video ? 224.0 / 255.0 : 1.0;
    const double cb = 0.5 / (1.0 - kb), cr = 0.5 / (1.0 - kr);
    EncodeMatrix e{video ? 16 : 0, Fixed(kr * ys), Fixed(kg * ys), Fixed(kb * ys),
                   Fixed(-kr * cb * cs), Fixed(-kg * cb * cs), Fixed(0.5 * cs),
                   Fixed(0.5 * cs), Fixed(-kg * cr * cs), Fixed(-kb * cr * cs)};
    // Rows sum exactly to the scale (luma) or to zero (chroma): grey stays grey.
    e.yg = Fixed(ys) - e.yr - e.yb;
    e.ug = -e.ur - e.ub;
    e.vg = -e.vr - e.vb;
    return e;
}

inline uint8_t Saturate(int32_t v) { return uint8_t(std::min(std::max(v, 0), 255)); }

template <unsigned kChannels, bool kBgr>
inline void PutRgb(uint8_t* p, const DecodeMatrix& d, int32_t y, int32_t u, int32_t v) {
    const int32_t ys = d.ky * (y - d.y0) + kHalf;
    p[kBgr ? 2 : 0] = Saturate((ys + d.rv * v) >> kShift);
    p[1] = Saturate((ys - d.gu * u - d.gv * v) >> kShift);
    p[kBgr ? 0 : 2] = Saturate((ys + d.bu * u) >> kShift);
    if constexpr (kChannels == 4) p[3] = 255;
}

template <unsigned kChannels, bool kBgr>
CORVANE_CONVERT_KERNEL void DecodeYuyv(const uint8_t* in, size_t pairs, const DecodeMatrix d, unsigned y0pos,
                                       unsigned upos, unsigned y1pos, unsigned vpos, uint8_t* out) {
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t* g = in + 4 * i;
        const int32_t u = int32_t(g[upos]) - 128, v = int32_t(g[vpos]) - 128;
        PutRgb<kChannels, kBgr>(out + 2 * i * kChannels, d, g[y0pos], u, v);
        PutRgb<kChannels, kBgr>(out + (2 * i + 1) * kChannels, d, g[y1pos], u, v);
    }
}

template <unsigned kChannels, bool kBgr>
void DecodeGeneric(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    for (size_t group = 0; group * l.pixels < width; ++group) {
        const uint8_t* g = in + group * l.bytes;
        const int32_t u = int32_t(g[l.u]) - 128, v = int32_t(g[l.v]) - 128;
        for (unsigned k = 0; k < l.pixels; ++k)
            PutRgb<kChannels, kBgr>(out + (group * l.pixels + k) * kChannels, d, g[l.y[k]], u, v);
    }
}

#ifdef CORVANE_CONVERT_HAS_SIMD
#define CORVANE_AVX2 __attribute__((target("avx2"))) inline
// Eight bytes picked from 16 by `order` (indices), widened to 32-bit lanes.
CORVANE_AVX2 __m256i Pick(__m128i bytes, __m128i order) { return _mm256_cvtepu8_epi32(_mm_shuffle_epi8(bytes, order)); }
// Eight 32-bit lanes saturated to bytes, in lane order.
CORVANE_AVX2 uint64_t Saturated(__m256i v) {
    const __m256i words = _mm256_packs_epi32(v, v);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return uint64_t(uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)))) |
           uint64_t(uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)))) << 32;
}
#undef CORVANE_AVX2

// 4:2:2 pairs to three-channel RGB, 16 pixels a step, with the scalar code's arithmetic.
// Returns the pixels done.
__attribute__((target("avx2"))) size_t DecodePairs8(const uint8_t* in, size_t width, const DecodeMatrix& d,
                                                    const YuvLayout& l, bool bgr, uint8_t* out) {
    // Within 16 bytes (8 pixels): where each pixel's Y, U and V are.
    alignas(16) int8_t yIndex[16], uIndex[16], vIndex[16];
    for (int i = 0; i < 16; ++i) yIndex[i] = uIndex[i] = vIndex[i] = -128;
    for (int p = 0; p < 8; ++p) {
        yIndex[p] = int8_t(4 * (p / 2) + int(l.y[p & 1]));
        uIndex[p] = int8_t(4 * (p / 2) + int(l.u));
        vIndex[p] = int8_t(4 * (p / 2) + int(l.v));
    }
    const __m128i yOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(yIndex));
    const __m128i uOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(uIndex));
    const __m128i vOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(vIndex));
    const __m256i y0 = _mm256_set1_epi32(d.y0), c128 = _mm256_set1_epi32(128), half = _mm256_set1_epi32(kHalf);
    const __m256i ky = _mm256_set1_epi32(d.ky), rv = _mm256_set1_epi32(d.rv), gu = _mm256_set1_epi32(d.gu),
                  gv = _mm256_set1_epi32(d.gv), bu = _mm256_set1_epi32(d.bu);
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        uint64_t r[2], g[2], b[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + 16 * h));
            const __m256i y = Pick(bytes, yOrder);
            const __m256i u = _mm256_sub_epi32(Pick(bytes, uOrder), c128);
            const __m256i v = _mm256_sub_epi32(Pick(bytes, vOrder), c128);
            const __m256i ys = _mm256_add_epi32(_mm256_mullo_epi32(ky, _mm256_sub_epi32(y, y0)), half);
            r[h] = Saturated(_mm256_srai_epi32(_mm256_add_epi32(ys, _mm256_mullo_epi32(rv, v)), kShift));
            g[h] = Saturated(_mm256_srai_epi32(
                _mm256_sub_epi32(_mm256_sub_epi32(ys, _mm256_mullo_epi32(gu, u)), _mm256_mullo_epi32(gv, v)), kShift));
            b[h] = Saturated(_mm256_srai_epi32(_mm256_add_epi32(ys, _mm256_mullo_epi32(bu, u)), kShift));
        }
        const __m128i rs = _mm_set_epi64x(int64_t(r[1]), int64_t(r[0]));
        const __m128i gs = _mm_set_epi64x(int64_t(g[1]), int64_t(g[0]));
        const __m128i bs = _mm_set_epi64x(int64_t(b[1]), int64_t(b[0]));
        if (bgr) simd::Interleave3(bs, gs, rs, out + 3 * x);
        else simd::Interleave3(rs, gs, bs, out + 3 * x);
    }
    return x;
}
#endif

template <unsigned kChannels, bool kBgr>
void DecodeTyped(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    if (l.pixels == 2) {
        size_t done = 0;
#ifdef CORVANE_CONVERT_HAS_SIMD
        if (kChannels == 3 && __builtin_cpu_supports("avx2")) done = DecodePairs8(in, width, d, l, kBgr, out);
#endif
        DecodeYuyv<kChannels, kBgr>(in + 2 * done, (width - done) / 2, d, l.y[0], l.u, l.y[1], l.v, out + done * kChannels);
    }
    else DecodeGeneric<kChannels, kBgr>(in, l, width, d, out);
}

}  // namespace

void DecodeYuvRow(const uint8_t* in, const ConvertFormat& format, size_t width, uint8_t* out, unsigned channels,
                  bool bgr) {
    static const DecodeMatrix matrices[3] = {DecodeOf(YuvMatrix::Bt601Full), DecodeOf(YuvMatrix::Bt601Video),
                                             DecodeOf(YuvMatrix::Bt709Video)};
    const DecodeMatrix& d = matrices[int(format.matrix)];
    if (channels == 4) bgr ? DecodeTyped<4, true>(in, format.yuv, width, d, out) : DecodeTyped<4, false>(in, format.yuv, width, d, out);
    else bgr ? DecodeTyped<3, true>(in, format.yuv, width, d, out) : DecodeTyped<3, false>(in, format.yuv, width, d, out);
}

void EncodeYuvRow(const uint8_t* rgb, const ConvertFormat& format, size_t width, uint8_t* out) {
    static const EncodeMatrix matrices[3] = {EncodeOf(YuvMatrix::Bt601Full), EncodeOf(YuvMatrix::Bt601Video),
                                             EncodeOf(YuvMatrix::Bt709Video)};
    const EncodeMatrix& e = matrices[int(format.matrix)];
    const YuvLayout& l = format.yuv;
    const int32_t offset = (e.y0 << kShift) + kHalf, chromaOffset = (128 << kShift) + kHalf;
    for (size_t group = 0; group * l.pixels < width; ++group) {
        uint8_t* g = out + group * l.bytes;
        int32_t us = 0, vs = 0;
        for (unsigned k = 0; k < l.pixels; ++k) {
            const uint8_t* p = rgb + (group * l.pixels + k) * 3;
            const int32_t r = p[0], gr = p[1], b = p[2];
            g[l.y[k]] = Saturate((offset + e.yr * r + e.yg * gr + e.yb * b) >> kShift);
            us += Saturate((chromaOffset + e.ur * r + e.ug * gr + e.ub * b) >> kShift);
            vs += Saturate((chromaOffset + e.vr * r + e.vg * gr + e.vb * b) >> kShift);
        }
        const int32_t n = int32_t(l.pixels);
        g[l.u] = uint8_t((us + n / 2) / n);
        g[l.v] = uint8_t((vs + n / 2) / n);
    }
}

}  // namespace Corvane::detail::convert
