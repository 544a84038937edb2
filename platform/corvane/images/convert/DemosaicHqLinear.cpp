// High-quality linear (gradient-corrected bilinear, Malvar, He and Cutler 2004): bilinear
// interpolation corrected by the Laplacian of the pixel's own colour, with the paper's 5 x 5
// filters (weights in sixteenths here, so every tap is an integer).
#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"
#include "images/convert/InterleaveSimd.h"
#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

// One pixel given a reader p(dx, dy) of the mosaic around it.
template <class Read>
inline void HqPixel(Channel own, Channel across, const Read& p, int32_t top, int32_t c[3]) {
    const int32_t centre = p(0, 0);
    c[own] = centre;
    if (own == kGreen) {
        // The colour across (left/right) and the colour along (above/below).
        const int32_t diag = p(-1, -1) + p(1, -1) + p(-1, 1) + p(1, 1);
        const int32_t h = 10 * centre + 8 * (p(-1, 0) + p(1, 0)) - 2 * (diag + p(-2, 0) + p(2, 0)) + (p(0, -2) + p(0, 2));
        const int32_t v = 10 * centre + 8 * (p(0, -1) + p(0, 1)) - 2 * (diag + p(0, -2) + p(0, 2)) + (p(-2, 0) + p(2, 0));
        const Channel along = across == kRed ? kBlue : kRed;
        c[across] = Clamp((h + 8) >> 4, top);
        c[along] = Clamp((v + 8) >> 4, top);
    } else {
        const int32_t far = p(-2, 0) + p(2, 0) + p(0, -2) + p(0, 2);
        const int32_t g = 8 * centre + 4 * (p(-1, 0) + p(1, 0) + p(0, -1) + p(0, 1)) - 2 * far;
        const int32_t o = 12 * centre + 4 * (p(-1, -1) + p(1, -1) + p(-1, 1) + p(1, 1)) - 3 * far;
        c[kGreen] = Clamp((g + 8) >> 4, top);
        c[own == kRed ? kBlue : kRed] = Clamp((o + 8) >> 4, top);
    }
}

// The interior of one row, [x0, x1) with 2 <= x0 and x1 <= w - 2, in the form the vectoriser
// takes: every pixel computes the green-site and the colour-site results and keeps the one
// its phase needs; the output order is fixed at compile time.
template <class T, unsigned kChannels, bool kAcrossFirst>
CORVANE_CONVERT_KERNEL void HqInterior(const T* u2, const T* u1, const T* c0, const T* d1, const T* d2, size_t x0,
                                       size_t x1, size_t greenParity, int32_t top, T alpha, T* out) {
    constexpr unsigned First = 0, Last = 2;
    for (size_t x = x0; x < x1; ++x) {
        const int32_t centre = c0[x];
        const int32_t horizontal1 = c0[x - 1] + c0[x + 1], vertical1 = u1[x] + d1[x];
        const int32_t horizontal2 = c0[x - 2] + c0[x + 2], vertical2 = u2[x] + d2[x];
        const int32_t diagonal = u1[x - 1] + u1[x + 1] + d1[x - 1] + d1[x + 1];
        const int32_t across = 10 * centre + 8 * horizontal1 - 2 * (diagonal + horizontal2) + vertical2;
        const int32_t along = 10 * centre + 8 * vertical1 - 2 * (diagonal + vertical2) + horizontal2;
        const int32_t green = 8 * centre + 4 * (horizontal1 + vertical1) - 2 * (horizontal2 + vertical2);
        const int32_t opposite = 12 * centre + 4 * diagonal - 3 * (horizontal2 + vertical2);
        const bool greenSite = (x & 1) == greenParity;
        const T a = T(greenSite ? Clamp((across + 8) >> 4, top) : centre);
        const T g = T(greenSite ? centre : Clamp((green + 8) >> 4, top));
        const T b = T(greenSite ? Clamp((along + 8) >> 4, top) : Clamp((opposite + 8) >> 4, top));
        T* p = out + x * kChannels;
        p[kAcrossFirst ? First : Last] = a;
        p[1] = g;
        p[kAcrossFirst ? Last : First] = b;
        if constexpr (kChannels == 4) p[3] = alpha;
    }
}

#ifdef CORVANE_CONVERT_HAS_SIMD
#define CORVANE_AVX2 __attribute__((target("avx2"))) inline
// 32 bytes split into their even and odd bytes as 16-bit lanes: no shuffles needed.
CORVANE_AVX2 __m256i Load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
CORVANE_AVX2 __m256i Lanes(__m256i v, bool odd) {
    return odd ? _mm256_srli_epi16(v, 8) : _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
}
CORVANE_AVX2 __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
CORVANE_AVX2 __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
CORVANE_AVX2 __m256i Shl(__m256i a, int n) { return _mm256_slli_epi16(a, n); }
CORVANE_AVX2 __m256i Sixteenths(__m256i v) {  // (v + 8) >> 4, clamped to 0..255
    v = _mm256_srai_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(8)), 4);
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// The 5 x 5 neighbourhood sums of the pixels of one parity, 16 of them.
struct HqTaps {
    __m256i c, horizontal1, vertical1, horizontal2, vertical2, diagonal;
};

CORVANE_AVX2 HqTaps Gather(const RowWindow<uint8_t>& win, size_t x, bool odd) {
    HqTaps t;
    t.c = Lanes(Load32(win[0] + x), odd);
    t.horizontal1 = Add(Lanes(Load32(win[0] + x - 1), odd), Lanes(Load32(win[0] + x + 1), odd));
    t.horizontal2 = Add(Lanes(Load32(win[0] + x - 2), odd), Lanes(Load32(win[0] + x + 2), odd));
    t.vertical1 = Add(Lanes(Load32(win[-1] + x), odd), Lanes(Load32(win[1] + x), odd));
    t.vertical2 = Add(Lanes(Load32(win[-2] + x), odd), Lanes(Load32(win[2] + x), odd));
    t.diagonal = Add(Add(Lanes(Load32(win[-1] + x - 1), odd), Lanes(Load32(win[-1] + x + 1), odd)),
                     Add(Lanes(Load32(win[1] + x - 1), odd), Lanes(Load32(win[1] + x + 1), odd)));
    return t;
}

// The three outputs (across, green, along) of 16 pixels of one parity, 16-bit lanes.
CORVANE_AVX2 void HqSite(const HqTaps& t, bool greenSite, __m256i& across, __m256i& green, __m256i& along) {
    const __m256i c2 = Shl(t.c, 1), c8 = Shl(t.c, 3);
    if (greenSite) {
        const __m256i c10 = Add(c8, c2);
        across = Sixteenths(
            Add(Sub(Add(c10, Shl(t.horizontal1, 3)), Shl(Add(t.diagonal, t.horizontal2), 1)), t.vertical2));
        along = Sixteenths(Add(Sub(Add(c10, Shl(t.vertical1, 3)), Shl(Add(t.diagonal, t.vertical2), 1)), t.horizontal2));
        green = t.c;
    } else {
        const __m256i far = Add(t.horizontal2, t.vertical2);
        green = Sixteenths(Sub(Add(c8, Shl(Add(t.horizontal1, t.vertical1), 2)), Shl(far, 1)));
        const __m256i c12 = Add(c8, Shl(t.c, 2));
        across = t.c;  // the site's own colour is the row's colour
        along = Sixteenths(Sub(Add(c12, Shl(t.diagonal, 2)), Add(Shl(far, 1), far)));
    }
}
#undef CORVANE_AVX2

// The 8-bit, three-channel interior with explicit vectors, 32 pixels a step: even and odd
// pixels are computed apart (each is all green sites or all red/blue sites), with the same
// integer arithmetic as HqPixel. Returns where it stopped.
__attribute__((target("avx2"))) size_t HqInterior8(const RowWindow<uint8_t>& win, size_t x0, size_t x1,
                                                   size_t greenParity, bool acrossFirst, uint8_t* out) {
    size_t x = x0;
    for (; x + 32 <= x1; x += 32) {
        const bool evenGreen = (x & 1) == greenParity;
        __m256i across[2], green[2], along[2];
        for (int odd = 0; odd < 2; ++odd)
            HqSite(Gather(win, x, odd != 0), evenGreen == (odd == 0), across[odd], green[odd], along[odd]);
        // Even pixels in the low bytes, odd ones in the high: the bytes in pixel order.
        const __m256i a = _mm256_or_si256(across[0], _mm256_slli_epi16(across[1], 8));
        const __m256i g = _mm256_or_si256(green[0], _mm256_slli_epi16(green[1], 8));
        const __m256i b = _mm256_or_si256(along[0], _mm256_slli_epi16(along[1], 8));
        if (acrossFirst) simd::Interleave3x2(a, g, b, out + 3 * x);
        else simd::Interleave3x2(b, g, a, out + 3 * x);
    }
    return x;
}
#endif

template <class T>
void HqRows(const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    const int32_t top = int32_t((1u << m.bits) - 1);
    const ptrdiff_t w = ptrdiff_t(m.width);
    for (size_t y = begin; y < end; ++y) {
        const RowWindow<T> win(m, y);
        T* target = TargetRow<T>(out, y);
        auto edge = [&](size_t x) {
            auto p = [&](int dx, int dy) -> int32_t { return win[dy][Mirror(ptrdiff_t(x) + dx, w)]; };
            int32_t c[3];
            HqPixel(phase.At(x, y), phase.At(x + 1, y), p, top, c);
            PutPixel(out, target, x, c[0], c[1], c[2]);
        };
        if (m.width < 5) {
            for (size_t x = 0; x < m.width; ++x) edge(x);
            continue;
        }
        edge(0), edge(1);
        size_t x = 2;
#ifdef CORVANE_CONVERT_HAS_SIMD
        if constexpr (sizeof(T) == 1)
            if (out.channels == 3 && __builtin_cpu_supports("avx2")) {
                const bool redRow = phase.At(0, y) == kRed || phase.At(1, y) == kRed;
                x = HqInterior8(win, 2, m.width - 2, phase.At(0, y) == kGreen ? 0 : 1, redRow != out.bgr, target);
            }
#endif
        const bool redRow = phase.At(0, y) == kRed || phase.At(1, y) == kRed;
        const bool acrossFirst = redRow != out.bgr;
        const size_t greenParity = phase.At(0, y) == kGreen ? 0 : 1;
        const T alpha = T(out.alpha);
        const size_t x1 = m.width - 2;
        auto interior = [&](auto kernel) {
            kernel(win[-2], win[-1], win[0], win[1], win[2], x, x1, greenParity, top, alpha, target);
        };
        if (out.channels == 4) acrossFirst ? interior(HqInterior<T, 4, true>) : interior(HqInterior<T, 4, false>);
        else acrossFirst ? interior(HqInterior<T, 3, true>) : interior(HqInterior<T, 3, false>);
        edge(m.width - 2), edge(m.width - 1);
    }
}

}  // namespace

void DemosaicHqLinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end) {
    if (mosaic.Wide()) HqRows<uint16_t>(mosaic, out, begin, end);
    else HqRows<uint8_t>(mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
