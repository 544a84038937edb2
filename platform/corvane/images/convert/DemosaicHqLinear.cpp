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
CORVANE_AVX2 __m256i Widened(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
CORVANE_AVX2 __m128i Rounded16ths(__m256i v) {  // (v + 8) >> 4, saturated to 0..255
    v = _mm256_srai_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(8)), 4);
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}
CORVANE_AVX2 __m256i Times(__m256i v, int16_t k) { return _mm256_mullo_epi16(v, _mm256_set1_epi16(k)); }
#undef CORVANE_AVX2

// The 8-bit, three-channel interior with explicit vectors: 16 pixels a step in 16-bit lanes,
// the same integer arithmetic as HqPixel. Returns where it stopped.
__attribute__((target("avx2"))) size_t HqInterior8(const RowWindow<uint8_t>& win, size_t x0, size_t x1,
                                                   size_t greenParity, bool acrossFirst, uint8_t* out) {
    const __m128i green = (x0 & 1) == greenParity ? _mm_set1_epi16(0x00FF) : _mm_set1_epi16(int16_t(0xFF00));
    size_t x = x0;
    for (; x + 16 <= x1; x += 16) {
        const __m256i c = Widened(win[0] + x), l1 = Widened(win[0] + x - 1), r1 = Widened(win[0] + x + 1), l2 = Widened(win[0] + x - 2), r2 = Widened(win[0] + x + 2);
        const __m256i u1 = Widened(win[-1] + x), d1 = Widened(win[1] + x), u2 = Widened(win[-2] + x), d2 = Widened(win[2] + x);
        const __m256i diag = _mm256_add_epi16(_mm256_add_epi16(Widened(win[-1] + x - 1), Widened(win[-1] + x + 1)),
                                              _mm256_add_epi16(Widened(win[1] + x - 1), Widened(win[1] + x + 1)));
        const __m256i horizontal1 = _mm256_add_epi16(l1, r1), vertical1 = _mm256_add_epi16(u1, d1);
        const __m256i horizontal2 = _mm256_add_epi16(l2, r2), vertical2 = _mm256_add_epi16(u2, d2);
        const __m256i far = _mm256_add_epi16(horizontal2, vertical2);
        // Green sites: the colour across and the colour along.
        const __m256i h = _mm256_add_epi16(
            _mm256_sub_epi16(_mm256_add_epi16(Times(c, 10), Times(horizontal1, 8)),
                             Times(_mm256_add_epi16(diag, horizontal2), 2)),
            vertical2);
        const __m256i v = _mm256_add_epi16(
            _mm256_sub_epi16(_mm256_add_epi16(Times(c, 10), Times(vertical1, 8)),
                             Times(_mm256_add_epi16(diag, vertical2), 2)),
            horizontal2);
        // Red and blue sites: green, and the opposite colour.
        const __m256i g = _mm256_sub_epi16(
            _mm256_add_epi16(Times(c, 8), Times(_mm256_add_epi16(horizontal1, vertical1), 4)), Times(far, 2));
        const __m256i o = _mm256_sub_epi16(_mm256_add_epi16(Times(c, 12), Times(diag, 4)), Times(far, 3));
        const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(win[0] + x));
        const __m128i a = _mm_blendv_epi8(centre, Rounded16ths(h), green);
        const __m128i gg = _mm_blendv_epi8(Rounded16ths(g), centre, green);
        const __m128i b = _mm_blendv_epi8(Rounded16ths(o), Rounded16ths(v), green);
        if (acrossFirst) simd::Interleave3(a, gg, b, out + 3 * x);
        else simd::Interleave3(b, gg, a, out + 3 * x);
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
        if (out.channels == 4) {
            if (acrossFirst) HqInterior<T, 4, true>(win[-2], win[-1], win[0], win[1], win[2], x, x1, greenParity, top, alpha, target);
            else HqInterior<T, 4, false>(win[-2], win[-1], win[0], win[1], win[2], x, x1, greenParity, top, alpha, target);
        } else {
            if (acrossFirst) HqInterior<T, 3, true>(win[-2], win[-1], win[0], win[1], win[2], x, x1, greenParity, top, alpha, target);
            else HqInterior<T, 3, false>(win[-2], win[-1], win[0], win[1], win[2], x, x1, greenParity, top, alpha, target);
        }
        edge(m.width - 2), edge(m.width - 1);
    }
}

}  // namespace

void DemosaicHqLinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end) {
    if (mosaic.Wide()) HqRows<uint16_t>(mosaic, out, begin, end);
    else HqRows<uint8_t>(mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
