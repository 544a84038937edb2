// High-quality linear (gradient-corrected bilinear, Malvar, He and Cutler 2004): bilinear
// interpolation corrected by the Laplacian of the pixel's own colour, with the paper's 5 x 5
// filters (weights in sixteenths here, so every tap is an integer).
#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"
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

template <class T>
CORVANE_CONVERT_KERNEL void HqInteriorRow(const RowWindow<T>& win, const FilterPhase& phase, size_t y, size_t x0,
                                          size_t x1, int32_t top, const ColorTarget& out, T* target) {
    for (size_t x = x0; x < x1; ++x) {
        auto p = [&](int dx, int dy) -> int32_t { return win[dy][x + dx]; };
        int32_t c[3];
        HqPixel(phase.At(x, y), phase.At(x + 1, y), p, top, c);
        PutPixel(out, target, x, c[0], c[1], c[2]);
    }
}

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
        HqInteriorRow<T>(win, phase, y, 2, m.width - 2, top, out, target);
        edge(m.width - 2), edge(m.width - 1);
    }
}

}  // namespace

void DemosaicHqLinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end) {
    if (mosaic.Wide()) HqRows<uint16_t>(mosaic, out, begin, end);
    else HqRows<uint8_t>(mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
