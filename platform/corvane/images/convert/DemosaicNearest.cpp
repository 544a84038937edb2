// Nearest neighbour: every pixel of a 2 x 2 filter cell takes the cell's red and blue
// samples and the green sample of its own row; the averaging variant gives the red and blue
// sites the mean of the cell's two greens instead. NO_COLOR_PROCESSING keeps each sample in
// its own channel and leaves the other two zero: the mosaic shown in colour, uninterpolated.
#include "images/convert/Demosaic.h"
#include "images/convert/DemosaicSupport.h"

namespace Corvane::detail::convert {

namespace {

template <class T>
void NearestRows(const Samples& m, const ColorTarget& out, size_t begin, size_t end, bool averageGreen) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    const ptrdiff_t w = ptrdiff_t(m.width), h = ptrdiff_t(m.height);
    for (size_t y = begin; y < end; ++y) {
        const size_t cellY = y & ~size_t(1);
        const T* rows[2] = {m.Row<const T>(size_t(Mirror(ptrdiff_t(cellY), h))),
                            m.Row<const T>(size_t(Mirror(ptrdiff_t(cellY) + 1, h)))};
        T* target = TargetRow<T>(out, y);
        for (size_t x = 0; x < m.width; ++x) {
            const size_t cellX = x & ~size_t(1);
            const size_t xs[2] = {size_t(Mirror(ptrdiff_t(cellX), w)), size_t(Mirror(ptrdiff_t(cellX) + 1, w))};
            int32_t c[3] = {0, 0, 0}, greens = 0, greenCount = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Channel colour = phase.colour[dy][dx];
                    const int32_t v = rows[dy][xs[dx]];
                    if (colour == kGreen) {
                        greens += v, greenCount++;
                        if (size_t(dy) == (y & 1)) c[kGreen] = v;
                    } else {
                        c[colour] = v;
                    }
                }
            if (averageGreen && phase.At(x, y) != kGreen) c[kGreen] = (greens + greenCount / 2) / greenCount;
            PutPixel(out, target, x, c[0], c[1], c[2]);
        }
    }
}

template <class T>
void RawRows(const Samples& m, const ColorTarget& out, size_t begin, size_t end) {
    const FilterPhase phase = FilterPhase::Of(m.filter);
    for (size_t y = begin; y < end; ++y) {
        const T* row = m.Row<const T>(y);
        T* target = TargetRow<T>(out, y);
        for (size_t x = 0; x < m.width; ++x) {
            int32_t c[3] = {0, 0, 0};
            c[phase.At(x, y)] = row[x];
            PutPixel(out, target, x, c[0], c[1], c[2]);
        }
    }
}

}  // namespace

void DemosaicNearest(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end, bool averageGreen) {
    if (mosaic.Wide()) NearestRows<uint16_t>(mosaic, out, begin, end, averageGreen);
    else NearestRows<uint8_t>(mosaic, out, begin, end, averageGreen);
}

void DemosaicRaw(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end) {
    if (mosaic.Wide()) RawRows<uint16_t>(mosaic, out, begin, end);
    else RawRows<uint8_t>(mosaic, out, begin, end);
}

}  // namespace Corvane::detail::convert
