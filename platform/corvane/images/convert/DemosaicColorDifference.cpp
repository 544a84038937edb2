// Two-pass demosaicing: green first, at every red and blue site, by one of four estimators;
// then red and blue by bilinear interpolation of the colour differences (red - green,
// blue - green), which follow edges better than the colours themselves.
//   EdgeSensing          green along the direction of the smaller gradient (mean of four on a tie)
//   Directional          Hamilton-Adams: the smaller of the horizontal and vertical gradients,
//                        each corrected by the second derivative of the site's own colour
//   WeightedDirectional  both directional estimates, weighted by 1 / (1 + gradient)
//   Homogeneous          the direction whose gradients are smaller over the 3 x 3
//                        neighbourhood (adaptive homogeneity), weighted on a tie
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"

namespace Corvane::detail::convert {

namespace {

template <class T>
struct MosaicReader {
    const Samples& m;
    ptrdiff_t w, h;
    int32_t operator()(ptrdiff_t x, ptrdiff_t y) const {
        return m.Row<const T>(size_t(Mirror(y, h)))[Mirror(x, w)];
    }
};

// Four times the Hamilton-Adams estimate along one direction, and the gradient along it.
struct Directional {
    int32_t estimate4, gradient;
};

template <class Read>
Directional Along(const Read& p, ptrdiff_t x, ptrdiff_t y, ptrdiff_t dx, ptrdiff_t dy) {
    const int32_t c = p(x, y), a = p(x - dx, y - dy), b = p(x + dx, y + dy);
    const int32_t a2 = p(x - 2 * dx, y - 2 * dy), b2 = p(x + 2 * dx, y + 2 * dy);
    const int32_t laplace = 2 * c - a2 - b2;
    return {2 * (a + b) + laplace, std::abs(a - b) + std::abs(laplace)};
}

template <class Read>
int32_t EstimateGreen(GreenEstimate kind, const Read& p, ptrdiff_t x, ptrdiff_t y, int32_t top) {
    if (kind == GreenEstimate::EdgeSensing) {
        const int32_t l = p(x - 1, y), r = p(x + 1, y), u = p(x, y - 1), d = p(x, y + 1);
        const int32_t dh = std::abs(l - r), dv = std::abs(u - d);
        if (dh < dv) return (l + r + 1) >> 1;
        if (dv < dh) return (u + d + 1) >> 1;
        return (l + r + u + d + 2) >> 2;
    }
    const Directional h = Along(p, x, y, 1, 0), v = Along(p, x, y, 0, 1);
    auto weighted = [&] {
        const double wh = 1.0 / (1.0 + h.gradient), wv = 1.0 / (1.0 + v.gradient);
        return int32_t(std::lround((h.estimate4 * wh + v.estimate4 * wv) / (4.0 * (wh + wv))));
    };
    int32_t g;
    switch (kind) {
        case GreenEstimate::Directional:
            g = h.gradient < v.gradient   ? (h.estimate4 + 2) >> 2
                : v.gradient < h.gradient ? (v.estimate4 + 2) >> 2
                                          : (h.estimate4 + v.estimate4 + 4) >> 3;
            break;
        case GreenEstimate::WeightedDirectional: g = weighted(); break;
        default: {
            int32_t sh = 0, sv = 0;
            for (ptrdiff_t k = -1; k <= 1; ++k) {
                sh += Along(p, x, y + k, 1, 0).gradient;
                sv += Along(p, x + k, y, 0, 1).gradient;
            }
            g = sh < sv ? (h.estimate4 + 2) >> 2 : sv < sh ? (v.estimate4 + 2) >> 2 : weighted();
        }
    }
    return Clamp(g, top);
}

// Rows interpolated per green plane: the plane's size depends only on the width, so a
// thread's plane, once made, serves every later band.
constexpr size_t kRowsPerPlane = 16;

template <class T>
void ColorDifferenceRows(GreenEstimate kind, const Samples& m, const ColorTarget& out, size_t begin, size_t end);

template <class T>
void ColorDifferenceBand(GreenEstimate kind, const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    for (size_t first = begin; first < end; first += kRowsPerPlane)
        ColorDifferenceRows<T>(kind, m, out, first, std::min(end, first + kRowsPerPlane));
}

template <class T>
void ColorDifferenceRows(GreenEstimate kind, const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    const ptrdiff_t w = ptrdiff_t(m.width), h = ptrdiff_t(m.height);
    const int32_t top = int32_t((1u << m.bits) - 1);
    const MosaicReader<T> p{m, w, h};
    // Green for rows begin - 1 .. end, one band's worth, kept by the thread for the next band.
    thread_local std::vector<int32_t> greenPlane;
    const size_t rows = end - begin + 2;
    if (greenPlane.size() < (kRowsPerPlane + 2) * m.width) greenPlane.resize((kRowsPerPlane + 2) * m.width);
    for (size_t i = 0; i < rows; ++i) {
        const ptrdiff_t y = Mirror(ptrdiff_t(begin) - 1 + ptrdiff_t(i), h);
        int32_t* g = greenPlane.data() + i * m.width;
        for (ptrdiff_t x = 0; x < w; ++x)
            g[x] = phase.At(size_t(x), size_t(y)) == kGreen ? p(x, y) : EstimateGreen(kind, p, x, y, top);
    }
    // Row i of the plane holds mirrored row begin - 1 + i: rows just outside the band included.
    auto green = [&](ptrdiff_t x, ptrdiff_t y) -> int32_t {
        return greenPlane[size_t(y - ptrdiff_t(begin) + 1) * m.width + size_t(Mirror(x, w))];
    };
    auto difference = [&](ptrdiff_t x, ptrdiff_t y) { return p(x, y) - green(x, y); };
    for (size_t yu = begin; yu < end; ++yu) {
        const ptrdiff_t y = ptrdiff_t(yu);
        T* target = TargetRow<T>(out, yu);
        for (ptrdiff_t x = 0; x < w; ++x) {
            int32_t c[3];
            const Channel own = phase.At(size_t(x), yu);
            const int32_t g = green(x, y);
            c[kGreen] = g;
            if (own == kGreen) {
                const Channel across = phase.At(size_t(x) + 1, yu), along = across == kRed ? kBlue : kRed;
                c[across] = Clamp(g + (difference(x - 1, y) + difference(x + 1, y)) / 2, top);
                c[along] = Clamp(g + (difference(x, y - 1) + difference(x, y + 1)) / 2, top);
            } else {
                c[own] = p(x, y);
                const int32_t diagonal = difference(x - 1, y - 1) + difference(x + 1, y - 1) +
                                         difference(x - 1, y + 1) + difference(x + 1, y + 1);
                c[own == kRed ? kBlue : kRed] = Clamp(g + diagonal / 4, top);
            }
            PutPixel(out, target, size_t(x), c[0], c[1], c[2]);
        }
    }
}

}  // namespace

void DemosaicColorDifference(GreenEstimate kind, const Samples& mosaic, const ColorTarget& out, size_t begin,
                             size_t end) {
    if (mosaic.Wide()) ColorDifferenceBand<uint16_t>(kind, mosaic, out, begin, end);
    else ColorDifferenceBand<uint8_t>(kind, mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
