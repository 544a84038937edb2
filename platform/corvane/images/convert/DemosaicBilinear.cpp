// Bilinear: each missing colour is the mean of the nearest samples of that colour (two
// across or along, four crosswise or diagonal), rounded to nearest.
#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"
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

// The interior of one row, two pixels at a time: [x0, x1) with x0 even, 1 <= x0, x1 <= w - 1.
template <class T, unsigned kChannels, bool kBgr, bool kGreenFirst, bool kRedRow>
CORVANE_CONVERT_KERNEL void BilinearInterior(const T* up, const T* mid, const T* down, T* out, size_t x0, size_t pairs,
                                             T alpha) {
    constexpr unsigned R = kBgr ? 2 : 0, B = kBgr ? 0 : 2;
    // On this row the non-green samples are red (kRedRow) or blue; the other colour sits above and below.
    constexpr unsigned Across = kRedRow ? R : B, Along = kRedRow ? B : R;
    for (size_t i = 0; i < pairs; ++i) {
        const size_t x = x0 + 2 * i;
        T* p = out + x * kChannels;
        // Pixel x: green if kGreenFirst, else the row's colour; pixel x + 1 the other.
        const size_t g = kGreenFirst ? x : x + 1, c = kGreenFirst ? x + 1 : x;
        T* pg = kGreenFirst ? p : p + kChannels;
        T* pc = kGreenFirst ? p + kChannels : p;
        pg[1] = mid[g];
        pg[Across] = T((mid[g - 1] + mid[g + 1] + 1) >> 1);
        pg[Along] = T((up[g] + down[g] + 1) >> 1);
        pc[Across] = mid[c];
        pc[1] = T((mid[c - 1] + mid[c + 1] + up[c] + down[c] + 2) >> 2);
        pc[Along] = T((up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1] + 2) >> 2);
        if constexpr (kChannels == 4) pg[3] = alpha, pc[3] = alpha;
    }
}

template <class T, unsigned kChannels, bool kBgr>
void BilinearRows(const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    const size_t w = m.width;
    for (size_t y = begin; y < end; ++y) {
        const bool interiorRow = y >= 1 && y + 1 < m.height && w >= 4;
        if (!interiorRow) {
            for (size_t x = 0; x < w; ++x) BilinearPixel<T>(m, phase, out, x, y);
            continue;
        }
        const T* up = m.Row<const T>(y - 1);
        const T* mid = m.Row<const T>(y);
        const T* down = m.Row<const T>(y + 1);
        T* row = TargetRow<T>(out, y);
        // Pixels 2 .. 2 + 2 * pairs - 1 have all their neighbours inside the image.
        const size_t pairs = (w - 3) / 2;
        const bool greenFirst = phase.At(0, y) == kGreen;
        const bool redRow = phase.At(0, y) == kRed || phase.At(1, y) == kRed;
        const T alpha = T(out.alpha);
        if (greenFirst && redRow) BilinearInterior<T, kChannels, kBgr, true, true>(up, mid, down, row, 2, pairs, alpha);
        else if (greenFirst) BilinearInterior<T, kChannels, kBgr, true, false>(up, mid, down, row, 2, pairs, alpha);
        else if (redRow) BilinearInterior<T, kChannels, kBgr, false, true>(up, mid, down, row, 2, pairs, alpha);
        else BilinearInterior<T, kChannels, kBgr, false, false>(up, mid, down, row, 2, pairs, alpha);
        BilinearPixel<T>(m, phase, out, 0, y);
        BilinearPixel<T>(m, phase, out, 1, y);
        for (size_t x = 2 + 2 * pairs; x < w; ++x) BilinearPixel<T>(m, phase, out, x, y);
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
