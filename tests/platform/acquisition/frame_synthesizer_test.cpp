/*
 * Renders frames and compares them with separately computed expectations: geometry, colour bars,
 * brightness, saturation, noise, the moving disc, the chart, and image playback from a folder. A
 * typical test describes a camera with TinySensor settings, passes them to Render and inspects the
 * raw bytes, reading 16-bit samples low byte first. Render builds a new synthesizer per call, so
 * equal frames cannot come from state kept in one object. The disc and chart tests compute the
 * disc's path themselves and must change together with the renderer. Playback tests write their
 * images first, because the constructor already checks the folder and its files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/FrameSynthesizer.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;
using Corvane::detail::testing::TinySensor;

namespace {

std::vector<uint8_t> Render(const AcquisitionSettings& s, uint64_t frame = 0) {
    FrameSynthesizer synthesizer(s);
    std::vector<uint8_t> out(synthesizer.PayloadSize());
    synthesizer.Render(frame, out.data(), out.size());
    return out;
}

// What the Increment pattern must deliver at (x, y): the mean of the sensor block the pixel
// reads, the sensor showing (sx + sy + frame) & 0xFF.
unsigned IncrementAt(const AcquisitionSettings& s, size_t x, size_t y, uint64_t frame) {
    // Reversal mirrors within the region, not the whole sensor: with offset 4 and width 8, pixel 0
    // reads column 11 instead of 4.
    const size_t rx = s.reverseX ? s.width - 1 - x : x, ry = s.reverseY ? s.height - 1 - y : y;
    // Offsets count delivered pixels, so they are scaled by the step along with the pixel index.
    const size_t sx0 = (s.offsetX + rx) * StepX(s), sy0 = (s.offsetY + ry) * StepY(s);
    // Each sensor value wraps to 8 bits before averaging, so a pair of 255 and 256 gives (255 + 0)
    // / 2 = 127; the division truncates.
    unsigned sum = 0;
    for (size_t j = 0; j < s.binningVertical; ++j)
        for (size_t i = 0; i < s.binningHorizontal; ++i) sum += (sx0 + i + sy0 + j + frame) & 0xFF;
    return sum / (s.binningHorizontal * s.binningVertical);
}

// Widths, heights and offsets are in delivered pixels and must fit the 64 x 32 sensor after
// scaling: Binning3x1Roi reaches column (4 + 10) * 3 = 42.
struct Geometry {
    const char* name;
    size_t width, height, offsetX, offsetY;
    unsigned binH, binV, decH, decV;
    bool reverseX, reverseY;
    uint64_t frame;
};

class IncrementPattern : public ::testing::TestWithParam<Geometry> {};

TEST_P(IncrementPattern, DeliversTheSelectedSensorPixels) {
    const Geometry& g = GetParam();
    AcquisitionSettings s = TinySensor(64, 32);
    s.width = g.width, s.height = g.height, s.offsetX = g.offsetX, s.offsetY = g.offsetY;
    s.binningHorizontal = g.binH, s.binningVertical = g.binV, s.decimationHorizontal = g.decH, s.decimationVertical = g.decV;
    s.reverseX = g.reverseX, s.reverseY = g.reverseY;
    s.testPattern = TestPattern_Increment;
    const auto frame = Render(s, g.frame);
    ASSERT_EQ(frame.size(), g.width * g.height);
    // Counts all mismatches but prints only the first four, so that a shifted frame does not flood
    // the log.
    size_t wrong = 0;
    for (size_t y = 0; y < g.height; ++y)
        for (size_t x = 0; x < g.width; ++x)
            if (frame[y * g.width + x] != IncrementAt(s, x, y, g.frame) && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(frame[y * g.width + x]) << ", expected "
                              << IncrementAt(s, x, y, g.frame);
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Acquisition, IncrementPattern,
                         ::testing::Values(Geometry{"Full", 64, 32, 0, 0, 1, 1, 1, 1, false, false, 0},
                                           Geometry{"MovesWithFrame", 64, 32, 0, 0, 1, 1, 1, 1, false, false, 7},
                                           Geometry{"Roi", 20, 10, 12, 6, 1, 1, 1, 1, false, false, 0},
                                           Geometry{"Binning2x2", 32, 16, 0, 0, 2, 2, 1, 1, false, false, 0},
                                           Geometry{"Binning3x1Roi", 10, 8, 4, 3, 3, 1, 1, 1, false, false, 0},
                                           Geometry{"Decimation2x4", 32, 8, 0, 0, 1, 1, 2, 4, false, false, 0},
                                           Geometry{"BinningAndDecimation", 8, 4, 2, 1, 2, 2, 2, 2, false, false, 0},
                                           Geometry{"ReverseX", 16, 8, 8, 4, 1, 1, 1, 1, true, false, 0},
                                           Geometry{"ReverseY", 16, 8, 8, 4, 1, 1, 1, 1, false, true, 0},
                                           Geometry{"ReverseBothBinned", 16, 8, 4, 2, 2, 2, 1, 1, true, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSynthesizer, IncrementPatternKnownPixels) {
    // Hand-checked values, independent of the reference above.
    AcquisitionSettings s = TinySensor(64, 32);
    s.testPattern = TestPattern_Increment;
    s.width = 8, s.height = 4, s.offsetX = 4, s.offsetY = 2;
    EXPECT_EQ(Render(s)[0], 6);  // sensor (4, 2)
    s.reverseX = true;
    EXPECT_EQ(Render(s)[0], 13);  // sensor (11, 2)
    s = TinySensor(64, 32);
    s.testPattern = TestPattern_Increment;
    s.width = 32, s.height = 16, s.binningHorizontal = s.binningVertical = 2;
    EXPECT_EQ(Render(s)[1], 3);  // mean of 2, 3, 3, 4
    s.binningHorizontal = s.binningVertical = 1, s.decimationHorizontal = 2;
    EXPECT_EQ(Render(s)[1], 2);  // sensor (2, 0)
}

TEST(FrameSynthesizer, SensorTestPatternIsColourBarsInEveryLayout) {
    AcquisitionSettings s = TinySensor(64, 4);  // bars 8 pixels wide
    s.testPattern = TestPattern_SensorTestPattern;
    s.pixelFormat = PixelFormat_RGB8;
    const auto rgb = Render(s);
    // x / 8 selects the bar: 9 is in bar 1 (yellow), 44 in bar 5 (red) and 63 in bar 7 (black).
    auto pixel = [&](size_t x) { return std::vector<uint8_t>(rgb.begin() + 3 * x, rgb.begin() + 3 * x + 3); };
    EXPECT_EQ(pixel(0), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(pixel(9), (std::vector<uint8_t>{255, 255, 0}));
    EXPECT_EQ(pixel(17), (std::vector<uint8_t>{0, 255, 255}));
    EXPECT_EQ(pixel(44), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(63), (std::vector<uint8_t>{0, 0, 0}));
    // In this layout even rows alternate red and green and odd rows green and blue, so an even
    // column is a red site in row 0 and a green one in row 1; row 1 starts at index 64.
    s.pixelFormat = PixelFormat_BayerRG8;
    const auto bayer = Render(s);
    EXPECT_EQ(bayer[16], 0);         // red site in the cyan bar
    EXPECT_EQ(bayer[17], 255);       // green site in the cyan bar
    EXPECT_EQ(bayer[64 + 41], 0);    // blue site (row 1) in the red bar
    EXPECT_EQ(bayer[64 + 40], 0);    // green site (row 1) in the red bar
    EXPECT_EQ(bayer[40], 255);       // red site in the red bar
    s.pixelFormat = PixelFormat_YCbCr8;
    const auto ycc = Render(s);
    // Pure red as full-range YCbCr: Y is 0.299 * 255 = 76, Cb is 128 - 0.1687 * 255 = 85, and Cr
    // is 128 + 127.5, clamped to 255.
    EXPECT_EQ((std::vector<uint8_t>(ycc.begin() + 3 * 40, ycc.begin() + 3 * 41)), (std::vector<uint8_t>{76, 85, 255}));
}

double Mean(const std::vector<uint8_t>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }
// Mean of a Mono16 rendering in 8-bit units (no truncation at low levels).
double Mean16(AcquisitionSettings s) {
    s.pixelFormat = PixelFormat_Mono16;
    const auto v = Render(s);
    double sum = 0;
    for (size_t i = 0; i < v.size(); i += 2) sum += v[i] | v[i + 1] << 8;
    return sum / double(v.size() / 2) / 256.0;
}

AcquisitionSettings Scene() {
    AcquisitionSettings s = TinySensor(256, 128);
    // Leaves headroom: the ratio checks need a mean that scales linearly, and clipped pixels would
    // pull it below the expected factor.
    s.exposureTimeUs = 2000;
    return s;
}

TEST(FrameSynthesizer, BrightnessGrowsWithExposureGainAndBlackLevel) {
    double previous = -1;
    for (double exposure : {500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
        AcquisitionSettings s = Scene();
        s.exposureTimeUs = exposure;
        const double mean = Mean(Render(s));
        EXPECT_GT(mean, previous) << exposure << " us";
        previous = mean;
    }
    AcquisitionSettings s = Scene();
    const double at1ms = [&] { s.exposureTimeUs = 1000; return Mean16(s); }();
    const double at4ms = [&] { s.exposureTimeUs = 4000; return Mean16(s); }();
    EXPECT_NEAR(at4ms / at1ms, 4.0, 0.05) << "linear in exposure";
    previous = -1;
    for (double gain : {0.0, 3.0, 6.0, 12.0}) {
        AcquisitionSettings g = Scene();
        g.gainDb = gain;
        const double mean = Mean(Render(g));
        EXPECT_GT(mean, previous) << gain << " dB";
        previous = mean;
    }
    AcquisitionSettings g = Scene();
    const double at0dB = Mean16(g);
    g.gainDb = 6.0206;  // twice the signal
    EXPECT_NEAR(Mean16(g) / at0dB, 2.0, 0.02);
    AcquisitionSettings b = Scene();
    b.blackLevelPercent = 5;
    // The black level adds rather than multiplies, hence a difference: 5 percent of 255 is 12.75
    // levels in the 8-bit units of Mean16.
    EXPECT_NEAR(Mean16(b) - at0dB, 0.05 * 255, 0.1);
}

TEST(FrameSynthesizer, SaturatesAtTheFormatsMaximum) {
    struct Case {
        PixelFormatEnums format;
        unsigned max;
    };
    for (const Case c : {Case{PixelFormat_Mono8, 255}, Case{PixelFormat_Mono10, 1023}, Case{PixelFormat_Mono12, 4095},
                         Case{PixelFormat_Mono16, 65535}}) {
        AcquisitionSettings s = Scene();
        s.pixelFormat = c.format;
        // Ten seconds of exposure and a gain of about 251 (10 to the power 48 / 20) drive even the
        // darkest part of the scene past full scale. Noise must not pull such a sample down again,
        // so the comparison is exact.
        s.exposureTimeUs = 10'000'000;
        s.gainDb = 48;
        const auto frame = Render(s);
        const size_t bytes = frame.size() / (s.width * s.height);
        for (size_t i = 0; i < s.width * s.height; ++i) {
            const unsigned v = bytes == 1 ? frame[i] : unsigned(frame[2 * i] | frame[2 * i + 1] << 8);
            ASSERT_EQ(v, c.max) << PixelFormatName(c.format) << " pixel " << i;
        }
    }
}

// Median step between horizontal neighbours in the background rows below the chart, where
// the scene is flat and only noise differs.
double NoiseOf(const AcquisitionSettings& s) {
    const auto frame = Render(s);
    std::vector<int> steps;
    // Five rows of 58 neighbour pairs give 290 steps; the median ignores a few outliers that a
    // mean would follow.
    for (size_t y = s.height - 5; y < s.height; ++y)
        for (size_t x = 2; x < 60; ++x) {
            const int a = frame[2 * (y * s.width + x)] | frame[2 * (y * s.width + x) + 1] << 8;
            const int b = frame[2 * (y * s.width + x + 1)] | frame[2 * (y * s.width + x + 1) + 1] << 8;
            steps.push_back(std::abs(a - b));
        }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

TEST(FrameSynthesizer, NoiseGrowsWithGainAtTheSameBrightness) {
    AcquisitionSettings low = Scene(), high = Scene();
    low.pixelFormat = high.pixelFormat = PixelFormat_Mono16;
    low.exposureTimeUs = 8000;
    // 20 * log10(8) is 18.0618, so an eighth of the exposure gives the same brightness. Noise
    // proportional to gain would be 8 times as strong; the test asks for more than 4 times to
    // leave room for scatter.
    high.exposureTimeUs = 1000, high.gainDb = 18.0618;  // 8x
    EXPECT_GT(NoiseOf(high), 4 * NoiseOf(low));
}

TEST(FrameSynthesizer, SceneMovesAndFramesAreReproducible) {
    AcquisitionSettings s = Scene();
    s.pixelFormat = PixelFormat_RGB8;
    const auto first = Render(s, 10), again = Render(s, 10), next = Render(s, 11);
    EXPECT_EQ(first, again);
    size_t differing = 0;
    // Counts colour bytes, not pixels. A change of up to 8 levels is put down to noise; of the
    // 98304 bytes, more than 491 must change by more than that.
    for (size_t i = 0; i < first.size(); ++i) differing += std::abs(int(first[i]) - int(next[i])) > 8;
    EXPECT_GT(differing, first.size() / 200) << "the disc should visibly move";
}

// Sample i of an unpacked frame of 8- or 16-bit samples.
int SampleAt(const std::vector<uint8_t>& frame, bool words, size_t i) {
    return words ? frame[2 * i] | frame[2 * i + 1] << 8 : frame[i];
}

struct TemporalNoise {
    PixelFormatEnums format;
    double gainDb;
    int sampleMax;
};
class SensorNoise : public ::testing::TestWithParam<TemporalNoise> {};

// Frames t and t + 3600 show the disc at the same place, so only the noise tells them apart.
TEST_P(SensorNoise, ChangesEveryFrameWithTheDocumentedSigma) {
    const TemporalNoise& c = GetParam();
    AcquisitionSettings s = TinySensor(512, 256);
    s.pixelFormat = c.format;
    s.gainDb = c.gainDb;
    const double gain = std::pow(10.0, c.gainDb / 20.0);
    // At 24 dB the gain is about 15.8, so the exposure drops to roughly 631 us. Equal brightness
    // keeps the samples away from the limits while the noise grows.
    s.exposureTimeUs = 10000 / gain;  // the scene as bright as at 0 dB
    const bool words = c.sampleMax > 255;
    // 3600 is a multiple of both disc periods, 120 and 90 frames, so the path closes exactly.
    const auto a = Render(s, 5), again = Render(s, 5), b = Render(s, 3605);
    EXPECT_EQ(a, again) << "the same frame index gives the same frame";
    double sum = 0, squares = 0;
    size_t n = 0;
    for (size_t i = 0; i < s.width * s.height; ++i) {
        const int x = SampleAt(a, words, i), y = SampleAt(b, words, i);
        // Clipping cuts off one tail of the noise and would make sigma too small, so pairs
        // touching either limit are left out.
        if (x == 0 || y == 0 || x == c.sampleMax || y == c.sampleMax) continue;  // clamped
        sum += x - y, squares += double(x - y) * (x - y), ++n;
    }
    ASSERT_GT(n, s.width * s.height / 2);
    // The difference of two independent samples has twice the variance of one, hence the division
    // by 2 before the root.
    const double mean = sum / double(n), sigma = std::sqrt((squares / double(n) - mean * mean) / 2);
    // 48/65535 of full scale times the gain, plus the rounding to whole steps.
    const double documented = 48.0 / 65535.0 * gain * c.sampleMax;
    // Rounding to whole steps adds an error of variance 1/12; independent variances add, giving
    // about 2.97 for Mono8 at 24 dB.
    const double expected = std::sqrt(documented * documented + 1.0 / 12);
    EXPECT_NEAR(sigma, expected, 0.06 * expected);
    EXPECT_NEAR(mean, 0.0, 0.05 * expected);
}

// The format alone names a case, so listing one format twice would give duplicate test names.
INSTANTIATE_TEST_SUITE_P(Acquisition, SensorNoise,
                         ::testing::Values(TemporalNoise{PixelFormat_Mono8, 24.0, 255},
                                           TemporalNoise{PixelFormat_BayerRG8, 18.0, 255},
                                           TemporalNoise{PixelFormat_Mono12, 12.0, 4095},
                                           TemporalNoise{PixelFormat_Mono16, 0.0, 65535}),
                         [](const auto& info) { return PixelFormatName(info.param.format); });

struct DiscView {
    const char* name;
    PixelFormatEnums format;
    size_t width, height, offsetX, offsetY;
    bool reverseX;
};
class DiscPlacement : public ::testing::TestWithParam<DiscView> {};

// The disc is flat and lies exactly on its documented path: compared with a frame where it is
// elsewhere, only the pixels of the two circles differ beyond the noise.
TEST_P(DiscPlacement, CoversItsDocumentedCircleOnly) {
    const DiscView& v = GetParam();
    AcquisitionSettings s = TinySensor(480, 360);
    s.pixelFormat = v.format;
    s.width = v.width, s.height = v.height, s.offsetX = v.offsetX, s.offsetY = v.offsetY, s.reverseX = v.reverseX;
    const bool words = v.format == PixelFormat_Mono16;
    // 257 is 65535 / 255, one 8-bit step in 16-bit samples, which lets all views share the same
    // limits.
    const int step = words ? 257 : 1, tolerance = 2 * step;  // noise at 0 dB stays within a step or two
    // 60 frames are half the horizontal period, so the disc changes sides: its centre is at (371,
    // 280) in frame 17 and at (109, 95) in frame 77. With a radius of 60 the circles do not touch.
    const uint64_t first = 17, second = 77;
    const auto a = Render(s, first), b = Render(s, second);
    // Signed distance from the circle's edge (negative inside), in sensor pixels.
    auto edge = [&](uint64_t t, size_t x, size_t y) {
        const double w = double(s.sensorWidth), h = double(s.sensorHeight), k = double(t % 3600);
        const double cx = std::round(w / 2 + 0.35 * w * std::sin(2 * std::numbers::pi * k / 120.0));
        const double cy = std::round(h / 2 + 0.30 * h * std::sin(2 * std::numbers::pi * k / 90.0));
        // Maps a view pixel back to sensor coordinates; the reversal applies within the region, as
        // in IncrementAt, and no case here bins or reverses rows.
        const double sx = double(s.offsetX + (s.reverseX ? s.width - 1 - x : x)), sy = double(s.offsetY + y);
        return std::hypot(sx - cx, sy - cy) - std::round(h / 6);
    };
    std::vector<int> disc;
    size_t insideOnly = 0, outside = 0, standingOut = 0;
    for (size_t y = 0; y < s.height; ++y)
        for (size_t x = 0; x < s.width; ++x) {
            const double ea = edge(first, x, y), eb = edge(second, x, y);
            const int pa = SampleAt(a, words, y * s.width + x), pb = SampleAt(b, words, y * s.width + x);
            // Pixels within 1.5 of either edge match neither branch, which keeps the border out of
            // both the background and the flatness check. Pixels inside the second circle are
            // skipped as well; those of the first are enough to judge the colour.
            if (ea > 1.5 && eb > 1.5) {
                ++outside;
                ASSERT_LE(std::abs(pa - pb), tolerance) << "background at " << x << "," << y;
            } else if (ea < -1.5 && eb > 1.5) {
                ++insideOnly;
                disc.push_back(pa);
                standingOut += std::abs(pa - pb) > 10 * step;
            }
        }
    // A region may cut the disc off: Mono8OddWidth shows columns 17 to 349 while the first disc
    // spans 311 to 431. This makes sure that enough of it is left to judge.
    ASSERT_GT(insideOnly, 100u);
    EXPECT_GT(standingOut, insideOnly / 4) << "the disc should stand out from much of the scene behind it";
    ASSERT_GT(outside, s.width * s.height / 2);
    const auto [lo, hi] = std::minmax_element(disc.begin(), disc.end());
    EXPECT_LE(*hi - *lo, 2 * tolerance) << "the disc is one flat colour";
}

INSTANTIATE_TEST_SUITE_P(Acquisition, DiscPlacement,
                         ::testing::Values(DiscView{"Mono8", PixelFormat_Mono8, 480, 360, 0, 0, false},
                                           DiscView{"Mono16RoiReversed", PixelFormat_Mono16, 400, 300, 40, 30, true},
                                           DiscView{"Mono8OddWidth", PixelFormat_Mono8, 333, 300, 17, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The documented chart, row by row (8-bit values at the reference exposure).
constexpr uint8_t kChart[24][3] = {
    {20, 20, 20},    {50, 50, 50},    {90, 90, 90},    {130, 130, 130}, {165, 165, 165}, {200, 200, 200},
    {180, 40, 40},   {40, 160, 50},   {40, 50, 170},   {200, 190, 40},  {170, 50, 160},  {40, 160, 180},
    {200, 120, 30},  {90, 70, 160},   {190, 80, 90},   {90, 50, 110},   {150, 190, 60},  {200, 160, 40},
    {110, 80, 65},   {195, 150, 130}, {95, 120, 155},  {85, 105, 60},   {130, 125, 175}, {100, 190, 170}};

AcquisitionSettings DefaultCamera(PixelFormatEnums format) {
    AcquisitionSettings s;  // 1440 x 1080 at the reference exposure, 0 dB
    s.pixelFormat = format;
    return s;
}

struct Exposure {
    PixelFormatEnums format;
    uint64_t frame;
};
class DefaultScene : public ::testing::TestWithParam<Exposure> {};

TEST_P(DefaultScene, IsWellExposedWithoutClipping) {
    // The formats used here have 8-bit samples, so bytes can be averaged and compared with 0 and
    // 255 directly.
    const auto frame = Render(DefaultCamera(GetParam().format), GetParam().frame);
    const double mean = Mean(frame) / 255.0;
    EXPECT_GE(mean, 0.35);
    EXPECT_LE(mean, 0.60);
    EXPECT_LT(*std::max_element(frame.begin(), frame.end()), 255);
    EXPECT_GT(*std::min_element(frame.begin(), frame.end()), 0);
}

// Mono8 occurs twice, so names built from the format would collide; without a name generator gtest
// numbers the cases instead.
INSTANTIATE_TEST_SUITE_P(Acquisition, DefaultScene,
                         ::testing::Values(Exposure{PixelFormat_Mono8, 0}, Exposure{PixelFormat_Mono8, 47},
                                           Exposure{PixelFormat_BayerRG8, 13}, Exposure{PixelFormat_RGB8, 100}));

TEST(FrameSynthesizer, ChartPatchesHaveTheirDocumentedValues) {
    AcquisitionSettings s = TinySensor(480, 360);
    s.pixelFormat = PixelFormat_RGB8;
    // The chart spans x 60..420, y 90..342 in 6 x 4 cells; the middle half of each cell is
    // measured in whichever of two frames the disc (on its documented path) hides less.
    const size_t cw = 60, ch = 63;
    // Half a horizontal period apart, so the disc's centre sits at x 283.5 in one and 196.5 in the
    // other, and a patch hidden in one frame tends to be visible in the other.
    const uint64_t frames[2] = {5, 65};
    std::vector<uint8_t> rendered[2] = {Render(s, frames[0]), Render(s, frames[1])};
    for (size_t i = 0; i < 24; ++i) {
        const size_t x0 = 60 + (i % 6) * cw, y0 = 90 + (i / 6) * ch;
        double best[3] = {};
        size_t bestCount = 0;
        for (int f = 0; f < 2; ++f) {
            const double t = double(frames[f]);
            const double cx = 240 + 0.35 * 480 * std::sin(2 * std::numbers::pi * t / 120.0);
            const double cy = 180 + 0.30 * 360 * std::sin(2 * std::numbers::pi * t / 90.0);
            double sum[3] = {};
            size_t n = 0;
            // The middle half stays clear of the cell borders: rows 15 to 46 and columns 15 to 44
            // of the cell, 960 pixels at most.
            for (size_t y = y0 + ch / 4; y < y0 + 3 * ch / 4; ++y)
                for (size_t x = x0 + cw / 4; x < x0 + 3 * cw / 4; ++x) {
                    // The disc's radius is 360 / 6 = 60; two more pixels keep its rim out of the
                    // mean.
                    if (std::hypot(double(x) - cx, double(y) - cy) < 62) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += rendered[f][3 * (y * s.width + x) + c];
                    ++n;
                }
            // bestCount starts at 0, so a frame with no visible pixel never divides by n; if both
            // frames hide the patch, the assertion below reports it.
            if (n > bestCount)
                for (int c = 0; c < 3; ++c) best[c] = sum[c] / double(n), bestCount = n;
        }
        ASSERT_GT(bestCount, 50u) << "patch " << i << " hidden by the disc";
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(best[c], kChart[i][c], 0.6) << "patch " << i << " channel " << c;
    }
}

TEST(FrameSynthesizer, RefusesASmallBuffer) {
    AcquisitionSettings s = TinySensor(64, 32);
    FrameSynthesizer synthesizer(s);
    std::vector<uint8_t> out(synthesizer.PayloadSize() - 1);
    EXPECT_EQ(Catch([&] { synthesizer.Render(0, out.data(), out.size()); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
    // The claimed size is ample, so only the null pointer can cause this error, which shares its
    // code with a short buffer.
    EXPECT_EQ(Catch([&] { synthesizer.Render(0, nullptr, 1 << 20); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
}

// Playback ----------------------------------------------------------------------------------

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvane_playback_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files behind, and a stray image would
        // change the playback order.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    void Write(const std::string& name, const std::string& header, const std::vector<uint8_t>& pixels) {
        // Binary mode keeps pixel bytes that equal a newline unchanged, and the stream closes on
        // return, so the file is complete before a synthesizer opens it.
        std::ofstream out(m_folder / name, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    AcquisitionSettings Settings(PixelFormatEnums format) const {
        AcquisitionSettings s = TinySensor(16, 8);
        s.pixelFormat = format;
        s.playbackFolder = m_folder.string();
        return s;
    }
    std::filesystem::path m_folder;
};

TEST_F(Playback, CyclesThroughTheFolderInNameOrder) {
    std::vector<uint8_t> ramp(16 * 8), flat16(16 * 8 * 2);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(40 + i);
    // PGM stores 16-bit samples high byte first, the reverse of the delivered frames.
    for (size_t i = 0; i < flat16.size(); i += 2) flat16[i] = 0x30, flat16[i + 1] = 0x00;  // 12288 of 65535
    Write("a.pgm", "P5\n# ramp\n16 8\n255\n", ramp);
    Write("b.pgm", "P5 16 8 65535\n", flat16);
    // Must be ignored: if it counted as a third entry, frame 2 would not wrap round to a.pgm.
    Write("notes.txt", "", {});
    const AcquisitionSettings s = Settings(PixelFormat_Mono8);
    for (uint64_t frame : {0, 2}) {
        const auto out = Render(s, frame);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 40 + i, 1) << "frame " << frame << " pixel " << i;
    }
    const auto second = Render(s, 1);
    // 12288 / 65535 * 255 is 47.8; the integer expression gives 47, and the limit of 1 allows for
    // 48.
    for (uint8_t v : second) ASSERT_NEAR(v, 0x30 * 255 / 256, 1);
}

TEST_F(Playback, ColourImagesStretchOverTheSensor) {
    // 2 x 1 PPM: a red and a blue half.
    Write("c.ppm", "P6 2 1 255\n", {255, 0, 0, 0, 0, 255});
    const auto out = Render(Settings(PixelFormat_RGB8));
    EXPECT_NEAR(out[0], 255, 1);
    EXPECT_NEAR(out[2], 0, 1);
    EXPECT_NEAR(out[3 * 15 + 2], 255, 1);
    EXPECT_NEAR(out[3 * 15], 0, 1);
    const auto mono = Render(Settings(PixelFormat_Mono8));
    // Luma of pure red, 0.299 * 255 = 76.
    EXPECT_NEAR(mono[0], 76, 2);
}

TEST_F(Playback, BadFoldersAndFilesAreClearErrors) {
    AcquisitionSettings s = Settings(PixelFormat_Mono8);
    // Building the synthesizer is enough to fail; no frame is rendered. Folder problems give
    // INVALID_PARAMETER, while malformed images give IO.
    EXPECT_EQ(Catch([&] { FrameSynthesizer f(s); }).code, CORVANE_ERR_INVALID_PARAMETER) << "empty folder";
    s.playbackFolder = (m_folder / "missing").string();
    EXPECT_EQ(Catch([&] { FrameSynthesizer f(s); }).code, CORVANE_ERR_INVALID_PARAMETER);
    struct Bad {
        const char* header;
        std::vector<uint8_t> pixels;
    };
    // In turn: a text format, one pixel too few, a maximum of 0, a header that ends early, and a
    // width of 0.
    for (const Bad& bad : {Bad{"P2 2 2 255\n", {1, 2, 3, 4}}, Bad{"P5 2 2 255\n", {1, 2, 3}}, Bad{"P5 2 2 0\n", {1, 2, 3, 4}},
                           Bad{"P5 2\n", {}}, Bad{"P6 0 2 255\n", {}}}) {
        // Using the same name each time replaces the previous bad file, so the folder holds one
        // image and the message must name it.
        Write("bad.pgm", bad.header, bad.pixels);
        const auto thrown = Catch([&] { FrameSynthesizer f(Settings(PixelFormat_Mono8)); });
        EXPECT_EQ(thrown.code, CORVANE_ERR_IO) << bad.header;
        EXPECT_NE(thrown.message.find("bad.pgm"), std::string::npos) << thrown.message;
    }
}

}  // namespace
