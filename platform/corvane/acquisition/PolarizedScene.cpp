#include "acquisition/PolarizedScene.h"

#include <cmath>
#include <numbers>

#include "acquisition/AcquisitionSettings.h"
#include "core/Throw.h"

namespace Corvane::detail {

namespace {

// Polariser angle index (0: 0, 1: 45, 2: 90, 3: 135 degrees) at [y & 1][x & 1].
constexpr unsigned kAngleAt[2][2] = {{2, 1}, {3, 0}};
// Colour (0 red, 1 green, 2 blue) of the 2 x 2 block at [(y / 2) & 1][(x / 2) & 1].
constexpr unsigned kColourAt[2][2] = {{0, 1}, {1, 2}};

}  // namespace

bool IsPolarizedFormat(PixelFormatEnums f) {
    return f == PixelFormat_Polarized8 || f == PixelFormat_Polarized10p || f == PixelFormat_Polarized12p ||
           f == PixelFormat_Polarized16 || f == PixelFormat_BayerRGPolarized8 || f == PixelFormat_BayerRGPolarized10p ||
           f == PixelFormat_BayerRGPolarized12p || f == PixelFormat_BayerRGPolarized16;
}

void CheckPolarizedSettings(const AcquisitionSettings& s) {
    if (!IsPolarizedFormat(s.pixelFormat)) return;
    const bool colourFormat = s.pixelFormat == PixelFormat_BayerRGPolarized8 ||
                              s.pixelFormat == PixelFormat_BayerRGPolarized10p ||
                              s.pixelFormat == PixelFormat_BayerRGPolarized12p ||
                              s.pixelFormat == PixelFormat_BayerRGPolarized16;
    if (!s.polarization.present || s.polarization.colour != colourFormat)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "This camera's sensor has no " << (colourFormat ? "colour " : "monochrome ")
                                                     << "polariser array; choose another PixelFormat");
    if (StepX(s) != 1 || StepY(s) != 1 || s.reverseX || s.reverseY)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Polarised pixel formats are read out without binning, decimation or mirroring");
    if (colourFormat && (s.offsetX % 4 != 0 || s.offsetY % 4 != 0 || s.width % 4 != 0 || s.height % 4 != 0))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "A colour polarised region keeps whole 4 x 4 cells: offsets, width and height multiples of 4");
}

PolarizedScene::PolarizedScene(size_t sensorWidth, size_t sensorHeight, bool colour)
    : m_width(sensorWidth), m_height(sensorHeight), m_colour(colour) {
    for (unsigned region = 0; region < kRegionColumns * kRegionRows; ++region) {
        const double theta = AngleDegrees(region) * std::numbers::pi / 180.0, d = Degree(region);
        for (unsigned c = 0; c < 3; ++c)
            for (unsigned a = 0; a < 4; ++a) {
                const double phi = 45.0 * a * std::numbers::pi / 180.0;
                const double level = kIntensity / 2 * (1 + d * std::cos(2 * (phi - theta))) * kColourGain[c];
                m_levels[region][c][a] = int32_t(std::lround(level * 65535.0));
            }
    }
}

void PolarizedScene::Row(size_t sy, size_t localY, size_t x0, size_t localX0, size_t count, int32_t* out,
                         bool add) const {
    const size_t regionRow = sy * kRegionRows / m_height;
    for (size_t i = 0; i < count; ++i) {
        const size_t sx = x0 + i, lx = sx - localX0;
        const size_t region = regionRow * kRegionColumns + sx * kRegionColumns / m_width;
        const unsigned colour = m_colour ? kColourAt[(localY >> 1) & 1][(lx >> 1) & 1] : 1;
        const int32_t level = m_levels[region][m_colour ? colour : 0][kAngleAt[localY & 1][lx & 1]];
        out[i] = add ? out[i] + level : level;
    }
}

}  // namespace Corvane::detail
