// The scene a virtual polarised camera sees: eight regions (four columns by two rows of the
// sensor), region k = 4 * row + column lit with linearly polarised light of angle
// 22.5 * k degrees and degree 0.30 + 0.08 * k, total intensity S0 = 90 % of full scale. A
// pixel behind a polariser at angle phi receives S0 / 2 * (1 + d * cos(2 * (phi - angle))).
// Polarised formats put the polariser angles 90, 45 on the first row of each 2 x 2 block and
// 135, 0 on the second; the colour sensor (BayerRGPolarized) repeats each block under one
// colour of an RG/GB Bayer cell, the colours passing 100 %, 75 % and 50 % (red, green, blue).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

struct AcquisitionSettings;

// What an acquisition knows of its camera's polariser array.
struct PolarizedSensor {
    bool present = false;  // the sensor has a polariser array
    bool colour = false;   // under a Bayer filter (BayerRGPolarized formats)
    bool operator==(const PolarizedSensor&) const = default;
};

bool IsPolarizedFormat(PixelFormatEnums format);

// Throws CORVANE_ERR_INVALID_PARAMETER when the settings ask a polarised format of a camera
// without the matching sensor, or bin, decimate or mirror one (that would break its blocks).
void CheckPolarizedSettings(const AcquisitionSettings& settings);

class PolarizedScene {
public:
    static constexpr unsigned kRegionColumns = 4, kRegionRows = 2;
    static double AngleDegrees(unsigned region) { return 22.5 * region; }
    static double Degree(unsigned region) { return 0.30 + 0.08 * region; }
    static constexpr double kIntensity = 0.9;  // S0, of full scale
    static constexpr double kColourGain[3] = {1.0, 0.75, 0.5};

    PolarizedScene(size_t sensorWidth, size_t sensorHeight, bool colour);

    // Sensor row `sy` at columns [x0, x0 + count): the values (0..65535) each pixel receives.
    // `localY` and the columns' offset from `localX0` place the polariser and colour pattern.
    void Row(size_t sy, size_t localY, size_t x0, size_t localX0, size_t count, int32_t* out, bool add) const;

private:
    size_t m_width, m_height;
    bool m_colour;
    // [region][colour][polariser angle index: 0, 45, 90, 135]
    std::array<std::array<std::array<int32_t, 4>, 3>, kRegionColumns * kRegionRows> m_levels{};
};

}  // namespace Corvane::detail
