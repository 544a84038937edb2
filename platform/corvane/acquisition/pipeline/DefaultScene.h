// The virtual camera's synthetic scene at the reference exposure: a grey background, a
// horizontal grey ramp near the top and a chart of 6 x 4 colour patches below it (the moving
// disc is drawn by the renderer). Levels are 8-bit values n of full scale n / 255, linear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane::detail::scene {

struct Rgb {
    uint8_t r, g, b;
};
struct Rect {
    size_t x0, y0, x1, y1;  // [x0, x1) x [y0, y1), sensor pixels
};

constexpr size_t kChartColumns = 6, kChartRows = 4;
extern const std::array<Rgb, kChartColumns * kChartRows> kChart;  // row by row
constexpr Rgb kBackground{100, 100, 100};
constexpr uint8_t kRampStart = 12, kRampEnd = 200;
constexpr size_t kGreyPatch = 3;  // a neutral patch: white balance converges on it

Rect RampArea(size_t sensorWidth, size_t sensorHeight);
// The patch proper (its cell less a border of background).
Rect PatchArea(size_t sensorWidth, size_t sensorHeight, size_t index);

// Sensor row `y` in 1/65535 of full scale per channel, `sensorWidth` values each.
void PaintRow(size_t sensorWidth, size_t sensorHeight, size_t y, uint16_t* r, uint16_t* g, uint16_t* b);

// Hot pixels of a sensor of this size: fixed positions, found by the factory and kept in the
// camera's defect table.
struct Defect {
    uint32_t x, y;
};
std::vector<Defect> HotPixels(size_t sensorWidth, size_t sensorHeight);
constexpr double kHotPixelLevel = 0.2;  // added to the scene, fraction of full scale

}  // namespace Corvane::detail::scene
