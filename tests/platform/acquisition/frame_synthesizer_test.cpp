#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    const size_t rx = s.reverseX ? s.width - 1 - x : x, ry = s.reverseY ? s.height - 1 - y : y;
    const size_t sx0 = (s.offsetX + rx) * StepX(s), sy0 = (s.offsetY + ry) * StepY(s);
    unsigned sum = 0;
    for (size_t j = 0; j < s.binningVertical; ++j)
        for (size_t i = 0; i < s.binningHorizontal; ++i) sum += (sx0 + i + sy0 + j + frame) & 0xFF;
    return sum / (s.binningHorizontal * s.binningVertical);
}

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
    auto pixel = [&](size_t x) { return std::vector<uint8_t>(rgb.begin() + 3 * x, rgb.begin() + 3 * x + 3); };
    EXPECT_EQ(pixel(0), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(pixel(9), (std::vector<uint8_t>{255, 255, 0}));
    EXPECT_EQ(pixel(17), (std::vector<uint8_t>{0, 255, 255}));
    EXPECT_EQ(pixel(44), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(63), (std::vector<uint8_t>{0, 0, 0}));
    s.pixelFormat = PixelFormat_BayerRG8;
    const auto bayer = Render(s);
    EXPECT_EQ(bayer[16], 0);         // red site in the cyan bar
    EXPECT_EQ(bayer[17], 255);       // green site in the cyan bar
    EXPECT_EQ(bayer[64 + 41], 0);    // blue site (row 1) in the red bar
    EXPECT_EQ(bayer[64 + 40], 0);    // green site (row 1) in the red bar
    EXPECT_EQ(bayer[40], 255);       // red site in the red bar
    s.pixelFormat = PixelFormat_YCbCr8;
    const auto ycc = Render(s);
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

// Mean step between horizontal neighbours inside the first bar's top rows, where the scene
// is flat and only noise differs.
double NoiseOf(const AcquisitionSettings& s) {
    const auto frame = Render(s);
    double sum = 0;
    size_t n = 0;
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 2; x < 28; ++x) {
            const int a = frame[2 * (y * s.width + x)] | frame[2 * (y * s.width + x) + 1] << 8;
            const int b = frame[2 * (y * s.width + x + 1)] | frame[2 * (y * s.width + x + 1) + 1] << 8;
            sum += std::abs(a - b), ++n;
        }
    return sum / double(n);
}

TEST(FrameSynthesizer, NoiseGrowsWithGainAtTheSameBrightness) {
    AcquisitionSettings low = Scene(), high = Scene();
    low.pixelFormat = high.pixelFormat = PixelFormat_Mono16;
    low.exposureTimeUs = 8000;
    high.exposureTimeUs = 1000, high.gainDb = 18.0618;  // 8x
    EXPECT_GT(NoiseOf(high), 4 * NoiseOf(low));
}

TEST(FrameSynthesizer, SceneMovesAndFramesAreReproducible) {
    AcquisitionSettings s = Scene();
    s.pixelFormat = PixelFormat_RGB8;
    const auto first = Render(s, 10), again = Render(s, 10), next = Render(s, 11);
    EXPECT_EQ(first, again);
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += std::abs(int(first[i]) - int(next[i])) > 8;
    EXPECT_GT(differing, first.size() / 50) << "the next frame should visibly differ";
}

TEST(FrameSynthesizer, RefusesASmallBuffer) {
    AcquisitionSettings s = TinySensor(64, 32);
    FrameSynthesizer synthesizer(s);
    std::vector<uint8_t> out(synthesizer.PayloadSize() - 1);
    EXPECT_EQ(Catch([&] { synthesizer.Render(0, out.data(), out.size()); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(Catch([&] { synthesizer.Render(0, nullptr, 1 << 20); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
}

// Playback ----------------------------------------------------------------------------------

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvane_playback_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    void Write(const std::string& name, const std::string& header, const std::vector<uint8_t>& pixels) {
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
    for (size_t i = 0; i < flat16.size(); i += 2) flat16[i] = 0x30, flat16[i + 1] = 0x00;  // 12288 of 65535
    Write("a.pgm", "P5\n# ramp\n16 8\n255\n", ramp);
    Write("b.pgm", "P5 16 8 65535\n", flat16);
    Write("notes.txt", "", {});
    const AcquisitionSettings s = Settings(PixelFormat_Mono8);
    for (uint64_t frame : {0, 2}) {
        const auto out = Render(s, frame);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 40 + i, 1) << "frame " << frame << " pixel " << i;
    }
    const auto second = Render(s, 1);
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
    EXPECT_NEAR(mono[0], 76, 2);
}

TEST_F(Playback, BadFoldersAndFilesAreClearErrors) {
    AcquisitionSettings s = Settings(PixelFormat_Mono8);
    EXPECT_EQ(Catch([&] { FrameSynthesizer f(s); }).code, CORVANE_ERR_INVALID_PARAMETER) << "empty folder";
    s.playbackFolder = (m_folder / "missing").string();
    EXPECT_EQ(Catch([&] { FrameSynthesizer f(s); }).code, CORVANE_ERR_INVALID_PARAMETER);
    struct Bad {
        const char* header;
        std::vector<uint8_t> pixels;
    };
    for (const Bad& bad : {Bad{"P2 2 2 255\n", {1, 2, 3, 4}}, Bad{"P5 2 2 255\n", {1, 2, 3}}, Bad{"P5 2 2 0\n", {1, 2, 3, 4}},
                           Bad{"P5 2\n", {}}, Bad{"P6 0 2 255\n", {}}}) {
        Write("bad.pgm", bad.header, bad.pixels);
        const auto thrown = Catch([&] { FrameSynthesizer f(Settings(PixelFormat_Mono8)); });
        EXPECT_EQ(thrown.code, CORVANE_ERR_IO) << bad.header;
        EXPECT_NE(thrown.message.find("bad.pgm"), std::string::npos) << thrown.message;
    }
}

}  // namespace
