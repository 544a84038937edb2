// The polarised scene through the frame synthesizer: each region's angle and degree come back
// from the raw samples by the textbook formulas; polarised formats need the matching sensor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/FrameSynthesizer.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;
using Corvane::detail::testing::TinySensor;

namespace {

// Settings for a small sensor that has a polariser, either mono or colour. The format is passed
// separately, so a test can also pair it with the wrong sensor.
AcquisitionSettings Polarised(PixelFormatEnums format, bool colour) {
    AcquisitionSettings s = TinySensor(64, 32);
    s.pixelFormat = format;
    s.polarization = {true, colour};
    return s;
}

}  // namespace

// Renders one 16-bit frame and recovers angle, degree and intensity of each of the eight regions
// from a single 2 x 2 block.
TEST(PolarizedScene, RegionsCarryTheirAngleAndDegree) {
    const AcquisitionSettings s = Polarised(PixelFormat_Polarized16, false);
    FrameSynthesizer synthesizer(s);
    std::vector<uint16_t> frame(s.width * s.height);
    // Render takes a byte pointer and a size in bytes, hence twice the number of samples.
    synthesizer.Render(0, reinterpret_cast<uint8_t*>(frame.data()), frame.size() * 2);
    for (unsigned k = 0; k < 8; ++k) {
        // The block at the middle of region k: 90, 45 on its first row, 135, 0 on its second.
        const size_t x = (2 * (k % 4) + 1) * s.width / 8 & ~size_t(1), y = (2 * (k / 4) + 1) * s.height / 4 & ~size_t(1);
        const double i90 = frame[y * s.width + x], i45 = frame[y * s.width + x + 1];
        const double i135 = frame[(y + 1) * s.width + x], i0 = frame[(y + 1) * s.width + x + 1];
        // Two perpendicular directions together carry the full intensity, so the four samples add
        // up to twice s0.
        const double s0 = (i0 + i45 + i90 + i135) / 2, s1 = i0 - i90, s2 = i45 - i135;
        // The Stokes vector turns at twice the polarisation angle, so the factor is 90 / pi rather
        // than 180 / pi. Negative results are moved up by 180 to lie between 0 and 180.
        double angle = std::atan2(s2, s1) * 90 / std::numbers::pi;
        if (angle < 0) angle += 180;
        const double expected = PolarizedScene::AngleDegrees(k);
        // Angles repeat every 180 degrees; remainder makes 179.6 against 0 a difference of 0.4
        // rather than 179.6.
        EXPECT_LT(std::fabs(std::remainder(angle - expected, 180.0)), 1.0) << k;  // sensor noise
        EXPECT_NEAR(std::hypot(s1, s2) / s0, PolarizedScene::Degree(k), 0.01) << k;
        EXPECT_NEAR(s0 / 65535.0, PolarizedScene::kIntensity, 0.01) << k;
    }
}

// Pairs formats with sensors, binning and offsets. Mono8 still works with binning on a polarised
// sensor; a polarised format does not.
TEST(PolarizedScene, FormatsNeedTheMatchingSensorAndWholeBlocks) {
    struct Case { PixelFormatEnums format; bool present, colour; unsigned binning; size_t offsetY; Error code; };
    const Case cases[] = {
        {PixelFormat_Polarized8, true, false, 1, 0, CORVANE_ERR_SUCCESS},
        {PixelFormat_BayerRGPolarized8, true, true, 1, 0, CORVANE_ERR_SUCCESS},
        {PixelFormat_Polarized8, false, false, 1, 0, CORVANE_ERR_INVALID_PARAMETER},
        {PixelFormat_Polarized8, true, true, 1, 0, CORVANE_ERR_INVALID_PARAMETER},
        {PixelFormat_BayerRGPolarized8, true, false, 1, 0, CORVANE_ERR_INVALID_PARAMETER},
        {PixelFormat_Polarized8, true, false, 2, 0, CORVANE_ERR_INVALID_PARAMETER},
        {PixelFormat_BayerRGPolarized8, true, true, 1, 2, CORVANE_ERR_INVALID_PARAMETER},
        {PixelFormat_Mono8, true, false, 2, 0, CORVANE_ERR_SUCCESS},
    };
    for (const Case& c : cases) {
        AcquisitionSettings s = Polarised(c.format, c.colour);
        s.polarization.present = c.present;
        s.binningHorizontal = c.binning;
        // The region is adapted to the binning and the offset, so that only the property under
        // test can cause a refusal. With offset 2 the height goes from 32 to 30 and then to 28, a
        // multiple of four.
        s.width /= c.binning;
        s.offsetY = c.offsetY;
        s.height -= c.offsetY;
        s.height &= ~size_t(3);
        // Catch yields CORVANE_ERR_SUCCESS when nothing is thrown, so accepted and refused cases
        // share one comparison.
        EXPECT_EQ(Catch([&] { ValidateSettings(s); }).code, c.code) << c.format << " " << c.present << c.colour;
    }
}
