// Bilinear: each missing colour is the mean of the nearest samples of that colour (two
// across or along, four crosswise or diagonal), rounded to nearest.
#include <type_traits>

#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"
#include "images/convert/InterleaveSimd.h"
#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

template <class T>
void BilinearPixel(const Samples& m, const FilterPhase& phase, const ColorTarget& out, size_t x, size_t y) {
    const ptrdiff_t w = ptrdiff_t(m.width), h = ptrdiff_t(m.height);
    auto at = [&](ptrdiff_t dx, ptrdiff_t dy) -> int32_t {
        return m.Row<const T>(size_t(Mirror(ptrdiff_t(y) + dy, h)))[Mirror(ptrdiff_t(x) + dx, w)];
    };
    int32_t c[3];
    const Channel own = phase.At(x, y);
    c[own] = at(0, 0);
    if (own == kGreen) {
        const Channel across = phase.At(x + 1, y), along = phase.At(x, y + 1);
        c[across] = (at(-1, 0) + at(1, 0) + 1) >> 1;
        c[along] = (at(0, -1) + at(0, 1) + 1) >> 1;
    } else {
        c[kGreen] = (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + 2) >> 2;
        c[own == kRed ? kBlue : kRed] = (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1) + 2) >> 2;
    }
    PutPixel(out, TargetRow<T>(out, y), x, c[0], c[1], c[2]);
}

// The interior of one row, [x0, x1) with 1 <= x0 and x1 <= w - 1: every pixel computes both
// the green-site and the colour-site interpolation and keeps the one its phase needs, which
// leaves a branch-free, unit-stride loop for the vectoriser.
template <class T, unsigned kChannels, bool kBgr, bool kRedRow>
CORVANE_CONVERT_KERNEL void BilinearInterior(const T* up, const T* mid, const T* down, T* out, size_t x0, size_t x1,
                                             size_t greenParity, T alpha) {
    constexpr unsigned R = kBgr ? 2 : 0, B = kBgr ? 0 : 2;
    // On this row the non-green samples are red (kRedRow) or blue; the other colour sits above and below.
    constexpr unsigned Across = kRedRow ? R : B, Along = kRedRow ? B : R;
    using Sum = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;
    for (size_t x = x0; x < x1; ++x) {
        const Sum left = mid[x - 1], right = mid[x + 1], above = up[x], below = down[x];
        const T across = T((left + right + 1) >> 1), along = T((above + below + 1) >> 1);
        const T cross = T((left + right + above + below + 2) >> 2);
        const T diagonal = T((Sum(up[x - 1]) + up[x + 1] + down[x - 1] + down[x + 1] + 2) >> 2);
        const bool green = (x & 1) == greenParity;
        T* p = out + x * kChannels;
        p[Across] = green ? across : mid[x];
        p[1] = green ? mid[x] : cross;
        p[Along] = green ? along : diagonal;
        if constexpr (kChannels == 4) p[3] = alpha;
    }
}

#ifdef CORVANE_CONVERT_HAS_SIMD
#define CORVANE_AVX2 __attribute__((target("avx2"))) inline
CORVANE_AVX2 __m256i Load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// (a + b + c + d + 2) >> 2 of 32 bytes, in 16-bit lanes (unpacking and packing within lanes keeps the order).
CORVANE_AVX2 __m256i Quarter(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2);
    const __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)),
                                        _mm256_add_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)));
    const __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)),
                                        _mm256_add_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
    return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, two), 2),
                               _mm256_srli_epi16(_mm256_add_epi16(hi, two), 2));
}
#undef CORVANE_AVX2

// The 8-bit, three-channel interior with explicit vectors, 32 pixels a step; returns where it
// stopped (the caller finishes the rest). The across value goes first (red position) when
// `acrossFirst`, else last.
__attribute__((target("avx2"))) size_t BilinearInterior8(const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                                                         uint8_t* out, size_t x0, size_t x1, size_t greenParity,
                                                         bool acrossFirst) {
    // 0xFF where the pixel is a green site; steps are even, so lanes keep x0's parity.
    const __m256i green = (x0 & 1) == greenParity ? _mm256_set1_epi16(0x00FF) : _mm256_set1_epi16(int16_t(0xFF00));
    size_t x = x0;
    for (; x + 32 <= x1; x += 32) {
        const __m256i left = Load32(mid + x - 1), centre = Load32(mid + x), right = Load32(mid + x + 1);
        const __m256i above = Load32(up + x), below = Load32(down + x);
        const __m256i across = _mm256_avg_epu8(left, right), along = _mm256_avg_epu8(above, below);
        const __m256i cross = Quarter(left, right, above, below);
        const __m256i diagonal =
            Quarter(Load32(up + x - 1), Load32(up + x + 1), Load32(down + x - 1), Load32(down + x + 1));
        const __m256i a = _mm256_blendv_epi8(centre, across, green);
        const __m256i g = _mm256_blendv_epi8(cross, centre, green);
        const __m256i b = _mm256_blendv_epi8(diagonal, along, green);
        const __m256i first = acrossFirst ? a : b, last = acrossFirst ? b : a;
        simd::Interleave3(_mm256_castsi256_si128(first), _mm256_castsi256_si128(g), _mm256_castsi256_si128(last),
                          out + 3 * x);
        simd::Interleave3(_mm256_extracti128_si256(first, 1), _mm256_extracti128_si256(g, 1),
                          _mm256_extracti128_si256(last, 1), out + 3 * x + 48);
    }
    return x;
}
#endif

template <class T, unsigned kChannels, bool kBgr>
void BilinearRows(const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    const size_t w = m.width;
    for (size_t y = begin; y < end; ++y) {
        const bool interiorRow = y >= 1 && y + 1 < m.height && w >= 3;
        if (!interiorRow) {
            for (size_t x = 0; x < w; ++x) BilinearPixel<T>(m, phase, out, x, y);
            continue;
        }
        const T* up = m.Row<const T>(y - 1);
        const T* mid = m.Row<const T>(y);
        const T* down = m.Row<const T>(y + 1);
        T* row = TargetRow<T>(out, y);
        const size_t greenParity = phase.At(0, y) == kGreen ? 0 : 1;
        const bool redRow = phase.At(0, y) == kRed || phase.At(1, y) == kRed;
        const T alpha = T(out.alpha);
        size_t x = 1;
#ifdef CORVANE_CONVERT_HAS_SIMD
        if constexpr (sizeof(T) == 1 && kChannels == 3)
            if (__builtin_cpu_supports("avx2"))
                x = BilinearInterior8(up, mid, down, row, 1, w - 1, greenParity, redRow != kBgr);
#endif
        if (redRow) BilinearInterior<T, kChannels, kBgr, true>(up, mid, down, row, x, w - 1, greenParity, alpha);
        else BilinearInterior<T, kChannels, kBgr, false>(up, mid, down, row, x, w - 1, greenParity, alpha);
        BilinearPixel<T>(m, phase, out, 0, y);
        BilinearPixel<T>(m, phase, out, w - 1, y);
    }
}

template <class T>
void BilinearTyped(const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    if (out.channels == 4) {
        out.bgr ? BilinearRows<T, 4, true>(m, out, begin, end) : BilinearRows<T, 4, false>(m, out, begin, end);
    } else {
        out.bgr ? BilinearRows<T, 3, true>(m, out, begin, end) : BilinearRows<T, 3, false>(m, out, begin, end);
    }
}

}  // namespace

void DemosaicBilinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end) {
    if (mosaic.Wide()) BilinearTyped<uint16_t>(mosaic, out, begin, end);
    else BilinearTyped<uint8_t>(mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
