/*
 * Computes the still parts of a synthetic test scene from nothing but the sensor size, so the same
 * size gives the same picture and the same hot pixels each time. PaintRow builds one row at a
 * time, laying the background first, then the ramp, then the patches, with RampArea and PatchArea
 * supplying the geometry. HotPixels only lists positions; it does not paint them.
 */
#include "acquisition/pipeline/DefaultScene.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Corvane::detail::scene {

const std::array<Rgb, kChartColumns * kChartRows> kChart = {{
    // Neutral steps.
    {20, 20, 20}, {50, 50, 50}, {90, 90, 90}, {130, 130, 130}, {165, 165, 165}, {200, 200, 200},
    // Primaries and secondaries.
    {180, 40, 40}, {40, 160, 50}, {40, 50, 170}, {200, 190, 40}, {170, 50, 160}, {40, 160, 180},
    // Mixed hues.
    {200, 120, 30}, {90, 70, 160}, {190, 80, 90}, {90, 50, 110}, {150, 190, 60}, {200, 160, 40},
    // Natural colours: skins, sky, foliage, flower, bluish green.
    {110, 80, 65}, {195, 150, 130}, {95, 120, 155}, {85, 105, 60}, {130, 125, 175}, {100, 190, 170},
}};

namespace {
// 65535 / 255 is exactly 257, so the scaling has no rounding error: 100 becomes 25700 and 255
// becomes 65535.
constexpr uint16_t Level(uint8_t n) { return uint16_t(n * 257u); }

// Scrambles a counter into well-spread bits, relying on unsigned wrap-around. It has no state,
// which keeps the hot pixel positions repeatable.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

// For 1920 x 1080 this gives columns 120 to 1799 and rows 54 to 188.
Rect RampArea(size_t w, size_t h) { return {w / 16, h / 20, w - w / 16, h / 20 + std::max<size_t>(1, h / 8)}; }

// For 1920 x 1080 a cell is 240 x 189. Index 8 is column 2, row 1, so its cell starts at (720,
// 459); less a tenth on each side, the patch is [744, 936) x [477, 630).
Rect PatchArea(size_t w, size_t h, size_t index) {
    const size_t x0 = w / 8, x1 = w - w / 8, y0 = h / 4, y1 = h - h / 20;
    const size_t cw = (x1 - x0) / kChartColumns, ch = (y1 - y0) / kChartRows;
    const size_t cx = x0 + (index % kChartColumns) * cw, cy = y0 + (index / kChartColumns) * ch;
    const size_t bx = cw / 10, by = ch / 10;
    return {cx + bx, cy + by, cx + cw - bx, cy + ch - by};
}

void PaintRow(size_t w, size_t h, size_t y, uint16_t* r, uint16_t* g, uint16_t* b) {
    std::fill(r, r + w, Level(kBackground.r));
    std::fill(g, g + w, Level(kBackground.g));
    std::fill(b, b + w, Level(kBackground.b));
    const Rect ramp = RampArea(w, h);
    // A ramp needs at least two columns, or the span below would be zero and divide by zero.
    if (y >= ramp.y0 && y < ramp.y1 && ramp.x1 > ramp.x0 + 1) {
        const size_t span = ramp.x1 - ramp.x0 - 1;
        for (size_t x = ramp.x0; x < ramp.x1; ++x) {
            const double t = double(x - ramp.x0) / double(span);
            // Interpolated at 16 bits, not in 8-bit steps: from 12 * 257 = 3084 in the first
            // column to 200 * 257 = 51400 in the last.
            const uint16_t v = uint16_t(257.0 * (kRampStart + t * (kRampEnd - kRampStart)) + 0.5);
            r[x] = g[x] = b[x] = v;
        }
    }
    for (size_t i = 0; i < kChart.size(); ++i) {
        const Rect p = PatchArea(w, h, i);
        if (y < p.y0 || y >= p.y1) continue;
        std::fill(r + p.x0, r + p.x1, Level(kChart[i].r));
        std::fill(g + p.x0, g + p.x1, Level(kChart[i].g));
        std::fill(b + p.x0, b + p.x1, Level(kChart[i].b));
    }
}

std::vector<Defect> HotPixels(size_t w, size_t h) {
    // About one in 50,000 pixels, at least 4, two pixels from the edges.
    const size_t count = std::max<size_t>(4, w * h / 50000);
    std::vector<Defect> defects;
    // Also keeps w - 4 and h - 4 above zero for the remainders below.
    if (w < 8 || h < 8) return defects;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    // Repeated positions are skipped, and the cap on tries ends the loop even if they are
    // frequent, so fewer than count may be returned.
    for (uint64_t i = 0; defects.size() < count && i < 4 * count; ++i) {
        const uint64_t v = Mix(w * 0x10001ull + h * 0x1000193ull + i);
        // The low half of the hash picks the column and the high half the row; x runs from 2 to w
        // - 3.
        const uint32_t x = uint32_t(2 + (v & 0xFFFFFFFF) % (w - 4)), y = uint32_t(2 + (v >> 32) % (h - 4));
        if (seen.insert({y, x}).second) defects.push_back({x, y});
    }
    std::sort(defects.begin(), defects.end(), [](Defect a, Defect b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return defects;
}

}  // namespace Corvane::detail::scene
