/*
 * Converts rows between 8-bit YUV and RGB with integer matrices derived once per colour standard.
 * Decoding picks a template by channel count and colour order; two-pixel groups go through an AVX2
 * loop where the CPU has it and a scalar loop for the remainder, and other groupings through a
 * generic loop. Both paths use the same coefficients and rounding, so where the vector loop stops
 * does not show in the picture. Encoding has a single scalar loop that averages the chroma of each
 * group. Widths must be whole groups, because the loops finish any group they start.
 */
#include "images/convert/YuvKernels.h"

#include <algorithm>
#include <cmath>

#include "images/convert/InterleaveSimd.h"
#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

constexpr int kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);
// Decoding coefficients in 1/8192: every one fits 16 bits, so vectors multiply in pairs.
constexpr int kDecodeShift = 13;
// Added before the right shift, which rounds down, so that the result is rounded to nearest for
// negative sums too.
constexpr int32_t kDecodeHalf = 1 << (kDecodeShift - 1);

// Decoding: R = ky (Y - y0) + rv (V - 128), G = ky (Y - y0) - gu (U - 128) - gv (V - 128),
// B = ky (Y - y0) + bu (U - 128), in 1/8192.
struct DecodeMatrix {
    // gu and gv are stored positive and subtracted where used. The largest value is bu for BT.709
    // video, about 2.1124 * 8192 = 17305; one more fraction bit would take it to 34610, past a
    // signed 16-bit lane.
    int32_t y0, ky, rv, gu, gv, bu;
};
// Encoding: Y = y0 + yr R + yg G + yb B, U = 128 + ur R + ug G + ub B, V likewise, in 1/65536.
struct EncodeMatrix {
    int32_t y0, yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

// Luma weights of red and blue; green's is what remains to 1. `video` selects the reduced ranges.
struct Coefficients {
    double kr, kb;
    bool video;
};

Coefficients CoefficientsOf(YuvMatrix m) {
    switch (m) {
        case YuvMatrix::Bt709Video: return {0.2126, 0.0722, true};
        case YuvMatrix::Bt601Video: return {0.299, 0.114, true};
        // Full range uses the BT.601 weights without range scaling.
        default: return {0.299, 0.114, false};
    }
}

// Rounds to nearest: 255 / 219 at 13 bits is 9538.6, stored as 9539.
int32_t Fixed(double v, int shift = kShift) { return int32_t(std::lround(v * (1 << shift))); }

// Inverts the encoding equations. In video range, ys stretches 219 luma steps and cs 224 chroma
// steps to 255, so Y = 235 decodes to (9539 * 219 + 4096) >> 13 = 255. The initialisers follow the
// field order of DecodeMatrix.
DecodeMatrix DecodeOf(YuvMatrix m) {
    const auto [kr, kb, video] = CoefficientsOf(m);
    const double kg = 1.0 - kr - kb;
    const double ys = video ? 255.0 / 219.0 : 1.0, cs = video ? 255.0 / 224.0 : 1.0;
    constexpr int q = kDecodeShift;
    return {video ? 16 : 0,
            Fixed(ys, q),
            Fixed(2.0 * (1.0 - kr) * cs, q),
            Fixed(2.0 * (1.0 - kb) * kb / kg * cs, q),
            Fixed(2.0 * (1.0 - kr) * kr / kg * cs, q),
            Fixed(2.0 * (1.0 - kb) * cs, q)};
}

// cb and cr scale B - Y and R - Y so that pure blue and pure red reach half the chroma range. The
// green entries set first are then replaced by remainders, so that separate rounding cannot leave
// a row off its sum.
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
    // In full range ur is -11058 and ub 32768, so ug becomes -21710. With a zero sum, a pixel of
    // equal r, g and b gets exactly 128.
    e.ug = -e.ur - e.ub;
    e.vg = -e.vr - e.vb;
    return e;
}

inline uint8_t Saturate(int32_t v) { return uint8_t(std::min(std::max(v, 0), 255)); }

template <unsigned kChannels, bool kBgr>
inline void PutRgb(uint8_t* p, const DecodeMatrix& d, int32_t y, int32_t u, int32_t v) {
    // y is the raw byte, while u and v arrive with 128 already subtracted. The rounding half is
    // put in once here and serves all three colours.
    const int32_t ys = d.ky * (y - d.y0) + kDecodeHalf;
    // In full range, Y = 100 with v = 50 gives (819200 + 4096 + 11485 * 50) >> 13 = 170. Strong
    // chroma can leave 0 to 255, hence the clamp.
    p[kBgr ? 2 : 0] = Saturate((ys + d.rv * v) >> kDecodeShift);
    p[1] = Saturate((ys - d.gu * u - d.gv * v) >> kDecodeShift);
    p[kBgr ? 0 : 2] = Saturate((ys + d.bu * u) >> kDecodeShift);
    if constexpr (kChannels == 4) p[3] = 255;
}

template <unsigned kChannels, bool kBgr>
CORVANE_CONVERT_KERNEL void DecodeYuyv(const uint8_t* in, size_t pairs, const DecodeMatrix d, unsigned y0pos,
                                       unsigned upos, unsigned y1pos, unsigned vpos, uint8_t* out) {
    // Four bytes hold two pixels: pair 3 reads bytes 12 to 15 and writes pixels 6 and 7. The byte
    // positions come in as arguments, so one loop serves each ordering.
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t* g = in + 4 * i;
        const int32_t u = int32_t(g[upos]) - 128, v = int32_t(g[vpos]) - 128;
        PutRgb<kChannels, kBgr>(out + 2 * i * kChannels, d, g[y0pos], u, v);
        PutRgb<kChannels, kBgr>(out + (2 * i + 1) * kChannels, d, g[y1pos], u, v);
    }
}

template <unsigned kChannels, bool kBgr>
void DecodeGeneric(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    // A group is always written whole: with four pixels a group, a width of 6 would still write
    // pixels 4 to 7.
    for (size_t group = 0; group * l.pixels < width; ++group) {
        const uint8_t* g = in + group * l.bytes;
        const int32_t u = int32_t(g[l.u]) - 128, v = int32_t(g[l.v]) - 128;
        for (unsigned k = 0; k < l.pixels; ++k)
            PutRgb<kChannels, kBgr>(out + (group * l.pixels + k) * kChannels, d, g[l.y[k]], u, v);
    }
}

#ifdef CORVANE_CONVERT_HAS_SIMD
#define CORVANE_AVX2 __attribute__((target("avx2"))) inline
// sum over lanes of a * ca + b * cb, in 32 bits, for the low or high four lanes of each half.
CORVANE_AVX2 __m256i MultiplyPairsLow(__m256i a, __m256i b, __m256i coefficients) {
    return _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), coefficients);
}
CORVANE_AVX2 __m256i MultiplyPairsHigh(__m256i a, __m256i b, __m256i coefficients) {
    return _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), coefficients);
}
// (low, high) 32-bit sums plus the rounding half, shifted, back to 16 lanes in pixel order.
CORVANE_AVX2 __m256i Scaled(__m256i low, __m256i high) {
    const __m256i half = _mm256_set1_epi32(kDecodeHalf);
    // The low and high unpacks each work within a 128-bit half, and so does this pack, so together
    // they restore the original lane order.
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(low, half), kDecodeShift),
                              _mm256_srai_epi32(_mm256_add_epi32(high, half), kDecodeShift));
}
CORVANE_AVX2 __m256i Pair(int16_t a, int16_t b) {
    // Going through uint16_t keeps the sign bits of a negative `a` from overwriting `b` in the
    // upper half.
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
}
#undef CORVANE_AVX2

// 4:2:2 pairs to three-channel RGB, 16 pixels a step, with the scalar code's arithmetic.
// Returns the pixels done.
__attribute__((target("avx2"))) size_t DecodePairs8(const uint8_t* in, size_t width, const DecodeMatrix& d,
                                                    const YuvLayout& l, bool bgr, uint8_t* out) {
    // Within each 16 bytes (8 pixels): each pixel's Y, U and V byte, zero-extended to 16 bits.
    alignas(32) int8_t yIndex[32], uIndex[32], vIndex[32];
    for (int half = 0; half < 2; ++half)
        for (int p = 0; p < 8; ++p) {
            // The byte shuffle cannot cross 16-byte halves, so both halves get the same indices,
            // counted from their own start. Pixel 5 belongs to the group at byte 8 and takes its
            // second luma.
            const int at = 16 * half + 2 * p;
            yIndex[at] = int8_t(4 * (p / 2) + int(l.y[p & 1]));
            uIndex[at] = int8_t(4 * (p / 2) + int(l.u));
            vIndex[at] = int8_t(4 * (p / 2) + int(l.v));
            // An index with its top bit set makes the shuffle write zero, which clears the high
            // byte of each lane.
            yIndex[at + 1] = uIndex[at + 1] = vIndex[at + 1] = -128;
        }
    const __m256i yOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(yIndex));
    const __m256i uOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(uIndex));
    const __m256i vOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(vIndex));
    const __m256i y0 = _mm256_set1_epi16(int16_t(d.y0)), c128 = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
    const __m256i red = Pair(int16_t(d.ky), int16_t(d.rv)), blue = Pair(int16_t(d.ky), int16_t(d.bu));
    // Green needs three products but a multiply takes two, so V is paired with zero and the two
    // sums are added.
    const __m256i greenLuma = Pair(int16_t(d.ky), int16_t(-d.gu)), greenV = Pair(int16_t(-d.gv), 0);
    size_t x = 0;
    // Each step uses 32 input bytes. At width 40 this does 32 pixels and leaves 8 to the scalar
    // loop.
    for (; x + 16 <= width; x += 16) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x));
        const __m256i y = _mm256_sub_epi16(_mm256_shuffle_epi8(bytes, yOrder), y0);
        const __m256i u = _mm256_sub_epi16(_mm256_shuffle_epi8(bytes, uOrder), c128);
        const __m256i v = _mm256_sub_epi16(_mm256_shuffle_epi8(bytes, vOrder), c128);
        const __m256i r = Scaled(MultiplyPairsLow(y, v, red), MultiplyPairsHigh(y, v, red));
        const __m256i b = Scaled(MultiplyPairsLow(y, u, blue), MultiplyPairsHigh(y, u, blue));
        const __m256i g = Scaled(_mm256_add_epi32(MultiplyPairsLow(y, u, greenLuma), MultiplyPairsLow(v, zero, greenV)),
                                 _mm256_add_epi32(MultiplyPairsHigh(y, u, greenLuma), MultiplyPairsHigh(v, zero, greenV)));
        // Bytes in pixel order: red (or blue) and green, then the other.
        const __m256i first = _mm256_permute4x64_epi64(_mm256_packus_epi16(bgr ? b : r, g), 0xD8);
        // Packing to unsigned bytes clamps to 0 to 255 as Saturate does. It interleaves the halves
        // in 8-byte blocks, and 0xD8 swaps the middle two back, leaving one colour in each 16
        // bytes.
        const __m256i last = _mm256_permute4x64_epi64(_mm256_packus_epi16(bgr ? r : b, bgr ? r : b), 0xD8);
        simd::Interleave3(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1), _mm256_castsi256_si128(last),
                          out + 3 * x);
    }
    // A multiple of 16, so the scalar loop resumes at the start of a pair.
    return x;
}
#endif

template <unsigned kChannels, bool kBgr>
void DecodeTyped(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    if (l.pixels == 2) {
        size_t done = 0;
#ifdef CORVANE_CONVERT_HAS_SIMD
        // The check is made at run time, as the AVX2 function must not be entered on a CPU without
        // it. Four-channel output goes wholly through the scalar loop.
        if (kChannels == 3 && __builtin_cpu_supports("avx2")) done = DecodePairs8(in, width, d, l, kBgr, out);
#endif
        DecodeYuyv<kChannels, kBgr>(in + 2 * done, (width - done) / 2, d, l.y[0], l.u, l.y[1], l.v, out + done * kChannels);
    }
    else DecodeGeneric<kChannels, kBgr>(in, l, width, d, out);
}

}  // namespace

void DecodeYuvRow(const uint8_t* in, const ConvertFormat& format, size_t width, uint8_t* out, unsigned channels,
                  bool bgr) {
    // Indexed by the numeric value of format.matrix, so the order here must match the enumerators
    // of YuvMatrix.
    static const DecodeMatrix matrices[3] = {DecodeOf(YuvMatrix::Bt601Full), DecodeOf(YuvMatrix::Bt601Video),
                                             DecodeOf(YuvMatrix::Bt709Video)};
    const DecodeMatrix& d = matrices[int(format.matrix)];
    const YuvLayout& l = format.yuv;
    if (channels == 4) bgr ? DecodeTyped<4, true>(in, l, width, d, out) : DecodeTyped<4, false>(in, l, width, d, out);
    else bgr ? DecodeTyped<3, true>(in, l, width, d, out) : DecodeTyped<3, false>(in, l, width, d, out);
}

void EncodeYuvRow(const uint8_t* rgb, const ConvertFormat& format, size_t width, uint8_t* out) {
    static const EncodeMatrix matrices[3] = {EncodeOf(YuvMatrix::Bt601Full), EncodeOf(YuvMatrix::Bt601Video),
                                             EncodeOf(YuvMatrix::Bt709Video)};
    const EncodeMatrix& e = matrices[int(format.matrix)];
    const YuvLayout& l = format.yuv;
    // The zero level and the rounding half are folded into one constant for each kind of sum.
    const int32_t offset = (e.y0 << kShift) + kHalf, chromaOffset = (128 << kShift) + kHalf;
    for (size_t group = 0; group * l.pixels < width; ++group) {
        uint8_t* g = out + group * l.bytes;
        int32_t us = 0, vs = 0;
        for (unsigned k = 0; k < l.pixels; ++k) {
            const uint8_t* p = rgb + (group * l.pixels + k) * 3;
            const int32_t r = p[0], gr = p[1], b = p[2];
            g[l.y[k]] = Saturate((offset + e.yr * r + e.yg * gr + e.yb * b) >> kShift);
            // Each pixel's chroma is clamped before it is averaged. Pure blue in full range comes
            // to exactly 256 after rounding and would otherwise wrap or skew the mean.
            us += Saturate((chromaOffset + e.ur * r + e.ug * gr + e.ub * b) >> kShift);
            vs += Saturate((chromaOffset + e.vr * r + e.vg * gr + e.vb * b) >> kShift);
        }
        const int32_t n = int32_t(l.pixels);
        // Adding n / 2 rounds the mean: 127 and 128 over two pixels give (255 + 1) / 2 = 128.
        g[l.u] = uint8_t((us + n / 2) / n);
        g[l.v] = uint8_t((vs + n / 2) / n);
    }
}

}  // namespace Corvane::detail::convert
