// What every demosaicing kernel shares: the filter's colour at each position, mirrored reads
// at the edges, and writing one pixel in the target's channel order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "images/convert/Samples.h"

namespace Corvane::detail::convert {

enum Channel : unsigned { kRed = 0, kGreen = 1, kBlue = 2 };

// colour[y & 1][x & 1]
struct FilterPhase {
    Channel colour[2][2];

    static FilterPhase Of(ColorFilter filter) {
        switch (filter) {
            case ColorFilter::BayerGR: return {{{kGreen, kRed}, {kBlue, kGreen}}};
            case ColorFilter::BayerGB: return {{{kGreen, kBlue}, {kRed, kGreen}}};
            case ColorFilter::BayerBG: return {{{kBlue, kGreen}, {kGreen, kRed}}};
            default: return {{{kRed, kGreen}, {kGreen, kBlue}}};
        }
    }
    Channel At(size_t x, size_t y) const { return colour[y & 1][x & 1]; }
};

// Mirror about the edge pixel: -1 -> 1, n -> n - 2 (same parity, so the same filter colour).
inline ptrdiff_t Mirror(ptrdiff_t i, ptrdiff_t n) {
    if (i >= 0 && i < n) [[likely]] return i;
    if (n == 1) return 0;
    while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
    return i;
}

template <class T>
inline void PutPixel(const ColorTarget& out, T* row, size_t x, int32_t r, int32_t g, int32_t b) {
    T* p = row + x * out.channels;
    p[out.bgr ? 2 : 0] = T(r);
    p[1] = T(g);
    p[out.bgr ? 0 : 2] = T(b);
    if (out.channels == 4) p[3] = T(out.alpha);
}

inline int32_t Clamp(int32_t v, int32_t top) { return std::min(std::max(v, 0), top); }

template <class T>
inline T* TargetRow(const ColorTarget& out, size_t y) {
    return reinterpret_cast<T*>(out.data + y * out.stride);
}

// Rows y-2 .. y+2 of the mosaic, mirrored at the top and bottom.
template <class T>
struct RowWindow {
    const T* r[5];
    RowWindow(const Samples& m, size_t y) {
        for (int k = -2; k <= 2; ++k) r[k + 2] = m.Row<const T>(size_t(Mirror(ptrdiff_t(y) + k, ptrdiff_t(m.height))));
    }
    const T* operator[](int dy) const { return r[dy + 2]; }
};

}  // namespace Corvane::detail::convert
