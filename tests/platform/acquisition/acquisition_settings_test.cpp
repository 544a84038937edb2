/*
 * Checks the rules that acquisition settings must meet and the values derived from them. A table
 * of single bad changes to the default settings drives ValidateSettings into its errors, and
 * separate tests cover valid regions, payload size, frame period and which settings may change
 * while streaming. The expected numbers rest on the defaults, a 1440 x 1080 region with one byte
 * per pixel, so changing a default means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "AcquisitionTestSupport.h"
#include "acquisition/AcquisitionSettings.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;

namespace {

struct BadSetting {
    const char* name;
    // Applied to default settings, so the change made here is the sole cause of the error.
    std::function<void(AcquisitionSettings&)> change;
    // Text the error message must contain, usually the setting's name with the rejected value.
    const char* mentions;
};

class SettingsRejected : public ::testing::TestWithParam<BadSetting> {};

TEST_P(SettingsRejected, WithInvalidParameterNamingTheSetting) {
    AcquisitionSettings s;
    GetParam().change(s);
    const auto thrown = Catch([&] { ValidateSettings(s); });
    EXPECT_EQ(thrown.code, CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_NE(thrown.message.find(GetParam().mentions), std::string::npos) << thrown.message;
}

// NaN compares false with every number, so a range check written as "below minimum or above
// maximum" would let it through; the exposure case below guards against that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each value breaks one rule and keeps the neighbouring ones: 1444 is a multiple of 4 but too
// wide, 1438 fits but is off the step, 12 is on the step but below 16. The limits follow the other
// settings: binning by 2 leaves 1440 / 2 = 720 columns, and a height of 1000 leaves 80 rows of
// offset, so 82 fails. FormatNeedsPairs lowers the width step to 1 so that the odd width gets past
// the step check and the Bayer format is what rejects it. The names become test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, SettingsRejected,
    ::testing::Values(
        BadSetting{"WidthTooLarge", [](auto& s) { s.width = 1444; }, "Width 1444"},
        BadSetting{"WidthOffStep", [](auto& s) { s.width = 1438; }, "multiple of 4"},
        BadSetting{"WidthTooSmall", [](auto& s) { s.width = 12; }, "Width 12"},
        BadSetting{"HeightOffStep", [](auto& s) { s.height = 1079; }, "Height 1079"},
        BadSetting{"OffsetPastSensor", [](auto& s) { s.offsetX = 4; }, "OffsetX 4 is out of range [0, 0]"},
        BadSetting{"OffsetYPastSensor", [](auto& s) { s.height = 1000, s.offsetY = 82; }, "OffsetY 82"},
        BadSetting{"RoiTooWideForBinning", [](auto& s) { s.binningHorizontal = 2; }, "Width 1440 is out of range [16, 720]"},
        BadSetting{"RoiTooHighForDecimation", [](auto& s) { s.decimationVertical = 4; }, "Height 1080 is out of range [8, 270]"},
        BadSetting{"BinningFive", [](auto& s) { s.binningVertical = 5; }, "BinningVertical 5"},
        BadSetting{"DecimationZero", [](auto& s) { s.decimationHorizontal = 0; }, "DecimationHorizontal 0"},
        BadSetting{"ExposureTooShort", [](auto& s) { s.exposureTimeUs = 5; }, "ExposureTime 5"},
        BadSetting{"ExposureNaN", [](auto& s) { s.exposureTimeUs = kNaN; }, "ExposureTime"},
        BadSetting{"GainTooHigh", [](auto& s) { s.gainDb = 49; }, "Gain 49"},
        BadSetting{"BlackLevelNegative", [](auto& s) { s.blackLevelPercent = -1; }, "BlackLevel -1"},
        BadSetting{"FrameRateTooLow", [](auto& s) { s.acquisitionFrameRate = 0.5; }, "AcquisitionFrameRate 0.5"},
        BadSetting{"UnsupportedFormat", [](auto& s) { s.pixelFormat = PixelFormat_Mono32f; }, "Mono32f"},
        BadSetting{"FormatNeedsPairs", [](auto& s) { s.widthIncrement = 1, s.width = 1437, s.pixelFormat = PixelFormat_BayerRG8; }, "BayerRG8"},
        BadSetting{"NoBuffers", [](auto& s) { s.bufferCount = 0; }, "buffer count 0"},
        BadSetting{"TooManyBuffers", [](auto& s) { s.bufferCount = 1001; }, "buffer count 1001"},
        BadSetting{"NoFrames", [](auto& s) { s.acquisitionMode = AcquisitionMode_MultiFrame, s.acquisitionFrameCount = 0; }, "AcquisitionFrameCount 0"},
        BadSetting{"BadHandlingMode", [](auto& s) { s.bufferHandlingMode = NUMSTREAMBUFFERHANDLINGMODE; }, "handling mode"},
        BadSetting{"BadTestPattern", [](auto& s) { s.testPattern = NUM_TESTPATTERN; }, "TestPattern"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AcquisitionSettings, DefaultsAndFullRoiAfterBinningAreValid) {
    AcquisitionSettings s;
    EXPECT_EQ(Catch([&] { ValidateSettings(s); }).code, CORVANE_ERR_SUCCESS);
    s.binningHorizontal = 2, s.decimationVertical = 2;
    // The maximum shrinks with binning and decimation alike: 1440 / 2 = 720 and 1080 / 2 = 540.
    // Both factors must be set before these calls.
    s.width = MaxWidth(s), s.height = MaxHeight(s);
    EXPECT_EQ(s.width, 720u);
    EXPECT_EQ(s.height, 540u);
    EXPECT_EQ(Catch([&] { ValidateSettings(s); }).code, CORVANE_ERR_SUCCESS);
    // Offset plus width is 360 + 360 = 720, exactly the limit, which still counts as inside.
    s.width = 360, s.offsetX = 360;
    EXPECT_EQ(Catch([&] { ValidateSettings(s); }).code, CORVANE_ERR_SUCCESS);
}

TEST(AcquisitionSettings, PayloadSizeFollowsRoiAndFormat) {
    AcquisitionSettings s;
    EXPECT_EQ(PayloadSize(s), 1440u * 1080);
    s.width = 640, s.height = 480, s.pixelFormat = PixelFormat_Mono12p;
    // Packed 12-bit pixels take one and a half bytes: 307200 pixels give 460800 bytes.
    EXPECT_EQ(PayloadSize(s), 640u * 480 * 3 / 2);
    s.pixelFormat = PixelFormat_RGBa8;
    EXPECT_EQ(PayloadSize(s), 640u * 480 * 4);
    // PayloadSize refuses an unsupported format by itself, without ValidateSettings being called
    // first.
    s.pixelFormat = PixelFormat_Mono32f;
    EXPECT_EQ(Catch([&] { PayloadSize(s); }).code, CORVANE_ERR_INVALID_PARAMETER);
}

TEST(AcquisitionSettings, FramePeriodIsTheLongestOfExposureReadoutAndRate) {
    struct Case {
        // In the first two cases the rate is disabled, so its 30 fps has no effect: 10000 us of
        // exposure wins in one, the readout in the other. Once enabled, 30 fps gives 1e9 / 30 =
        // 33333333 ns, rounded down, while 200 fps asks for 5000000 ns and loses to the slightly
        // longer readout. In the last case 20 ms of exposure outlasts the 10 ms of 100 fps.
        double exposureUs;
        bool rateEnable;
        double rate;
        uint64_t periodNs;
    };
    // Readout of the default 1080 rows at 4630 ns each takes 5000400 ns.
    for (const Case c : {Case{10000, false, 30, 10'000'000}, Case{100, false, 30, 5'000'400},
                         Case{100, true, 30, 33'333'333}, Case{100, true, 200, 5'000'400},
                         Case{20000, true, 100, 20'000'000}}) {
        AcquisitionSettings s;
        s.exposureTimeUs = c.exposureUs;
        s.acquisitionFrameRateEnable = c.rateEnable;
        s.acquisitionFrameRate = c.rate;
        EXPECT_EQ(FramePeriodNs(s), c.periodNs) << c.exposureUs << " us, " << c.rate << " fps";
    }
}

TEST(AcquisitionSettings, OnlyAnalogAndTimingSettingsChangeWhileStreaming) {
    const AcquisitionSettings running;
    AcquisitionSettings live = running;
    live.exposureTimeUs = 500, live.gainDb = 6, live.blackLevelPercent = 2, live.acquisitionFrameRate = 10;
    live.acquisitionFrameRateEnable = true, live.testPattern = TestPattern_Increment;
    EXPECT_EQ(Catch([&] { CheckLiveChange(running, live); }).code, CORVANE_ERR_SUCCESS);
    for (auto change : std::vector<std::function<void(AcquisitionSettings&)>>{
             [](auto& s) { s.width = 720; }, [](auto& s) { s.pixelFormat = PixelFormat_Mono16; },
             [](auto& s) { s.bufferCount = 3; }, [](auto& s) { s.triggerMode = TriggerMode_On; }}) {
        // Starts afresh from the running settings, so each refusal comes from a single change. A
        // width of 720 is valid in itself; it is the difference from the running value that gives
        // ACCESS_DENIED instead of INVALID_PARAMETER.
        AcquisitionSettings locked = running;
        change(locked);
        EXPECT_EQ(Catch([&] { CheckLiveChange(running, locked); }).code, CORVANE_ERR_ACCESS_DENIED);
    }
}

}  // namespace
