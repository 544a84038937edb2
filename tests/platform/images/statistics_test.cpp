// Image statistics: counts against plain loops, the HSL integer arithmetic against the
// floating-point formulas, thread independence and refusals.
#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Corvane/Image.h"
#include "Corvane/ImageStatistics.h"
#include "images/statistics/ValueCounts.h"

using namespace Corvane;
using Corvane::test::CodeOf;

namespace {

// What one channel should report, worked out without the SDK.
struct Expected {
    unsigned min, max;
    double mean;
    std::vector<int> histogram;
};

// Needs at least one value, since the mean divides by their number, and each value must be below
// bins because it indexes the histogram unchecked. The minimum starts at the largest unsigned
// value so that the first sample replaces it.
Expected Reference(const std::vector<unsigned>& values, size_t bins) {
    Expected e{UINT32_MAX, 0, 0.0, std::vector<int>(bins, 0)};
    for (unsigned v : values) {
        e.min = std::min(e.min, v);
        e.max = std::max(e.max, v);
        e.mean += v;
        ++e.histogram[v];
    }
    e.mean /= double(values.size());
    return e;
}

// Fetches the channel's results in one call and compares them with the reference. The value range
// follows from the number of bins: 256 bins mean 0 to 255, and 360 hue bins mean 0 to 359. The
// mean arrives as a float, so its tolerance grows with its size.
void ExpectChannel(const ImageStatistics& s, StatisticsChannel c, const Expected& e) {
    unsigned rangeMin, rangeMax, min, max, bins;
    float mean;
    int* histogram;
    s.GetStatistics(c, &rangeMin, &rangeMax, &min, &max, &bins, &mean, &histogram);
    EXPECT_EQ(rangeMin, 0u);
    EXPECT_EQ(rangeMax, e.histogram.size() - 1);
    EXPECT_EQ(bins, e.histogram.size());
    EXPECT_EQ(min, e.min);
    EXPECT_EQ(max, e.max);
    EXPECT_NEAR(mean, e.mean, 1e-4 * (1 + e.mean));
    EXPECT_EQ(std::vector<int>(histogram, histogram + bins), e.histogram);
}

// Floating-point round half up, the reference for the integer arithmetic.
unsigned Round(double x) { return unsigned(std::floor(x + 0.5)); }

}  // namespace

TEST(ImageStatistics, MonoCountsMatchPlainLoopsForAnyThreadCount) {
    struct Case { PixelFormatEnums format; unsigned bits; size_t width, height; };
    // 517 rows divide evenly by neither 2 nor 5, so the threads get unequal shares, and the 1 x 1
    // image has fewer rows than threads.
    const Case cases[] = {{PixelFormat_Mono8, 8, 333, 517}, {PixelFormat_Mono12, 12, 61, 40},
                          {PixelFormat_Mono16, 16, 97, 31}, {PixelFormat_Mono10, 10, 1, 1}};
    std::mt19937 random(7);
    // The thread count is a setting shared by the whole process, so it is put back at the end for
    // the tests that follow.
    const unsigned savedThreads = Image::GetNumDecompressionThreads();
    for (const Case& c : cases) {
        std::vector<unsigned> values(c.width * c.height);
        for (auto& v : values) v = random() % (1u << c.bits);
        ImagePtr image = Image::Create();
        image->ResetImage(c.width, c.height, 0, 0, c.format);
        auto* data = static_cast<uint8_t*>(image->GetData());
        // Writes the samples one after another without looking at the stride, which works because
        // these unpacked formats have no row padding here.
        for (size_t i = 0; i < values.size(); ++i) {
            if (c.bits == 8) data[i] = uint8_t(values[i]);
            else reinterpret_cast<uint16_t*>(data)[i] = uint16_t(values[i]);
        }
        for (unsigned threads : {1u, 2u, 5u}) {
            Image::SetNumDecompressionThreads(threads);
            ImageStatistics s;
            s.EnableAll();
            image->CalculateStatistics(s);
            const Expected e = Reference(values, size_t(1) << c.bits);
            // A mono image reports the same counts for grey and for the three colours.
            for (StatisticsChannel channel : {GREY, RED, GREEN, BLUE}) ExpectChannel(s, channel, e);
        }
    }
    Image::SetNumDecompressionThreads(savedThreads);
}

TEST(ImageStatistics, PackedMonoIsCountedAsItsUnpackedValues) {
    // Mono12p: two 12-bit samples in three bytes, lowest bits first.
    const uint8_t packed[] = {0x21, 0x43, 0x65, 0xFF, 0x0F, 0x00};
    ImagePtr image = Image::Create(4, 1, 0, 0, PixelFormat_Mono12p, const_cast<uint8_t*>(packed));
    ImageStatistics s;
    s.EnableGreyOnly();
    image->CalculateStatistics(s);
    ExpectChannel(s, GREY, Reference({0x321, 0x654, 0xFFF, 0x000}, 4096));
}

TEST(ImageStatistics, HslIntegerArithmeticMatchesTheFloatingPointFormulas) {
    for (unsigned r = 0; r < 256; r += 3)
        for (unsigned g = 0; g < 256; g += 5)
            for (unsigned b = 0; b < 256; b += 7) {
                const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
                double hue = 0;
                // The operands become double before the subtraction, since unsigned values would
                // wrap when the result is negative.
                if (c > 0) hue = r == hi ? 60.0 * (double(g) - b) / c
                                         : g == hi ? 60.0 * (double(b) - r) / c + 120 : 60.0 * (double(r) - g) / c + 240;
                // Adding 360 lifts negative hues: red 255, green 0, blue 7 gives about -1.6 and so
                // 358. The modulo turns a rounded 360 back into 0.
                const unsigned expectedHue = c > 0 ? (Round(hue + 360) % 360) : 0;
                // The divisor is zero just for black and white, where c is 0 as well, so the test
                // on c also prevents a division by zero.
                const unsigned expectedSaturation = c > 0 ? Round(100 * c / (255 - std::abs(hi + lo - 255))) : 0;
                const auto hsl = detail::statistics::HslOf(r, g, b);
                ASSERT_EQ(hsl.hue, expectedHue) << r << " " << g << " " << b;
                ASSERT_EQ(hsl.saturation, expectedSaturation) << r << " " << g << " " << b;
                ASSERT_EQ(hsl.lightness, Round(100 * (hi + lo) / 510)) << r << " " << g << " " << b;
            }
}

TEST(ImageStatistics, ColourChannelsOfAnRgbImage) {
    std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 128, 128, 128, 200, 100, 50};
    ImagePtr image = Image::Create(3, 2, 0, 0, PixelFormat_RGB8, rgb.data());
    ImageStatistics s;
    s.EnableAll();
    image->CalculateStatistics(s);
    for (unsigned c = 0; c < 3; ++c) {
        std::vector<unsigned> values;
        for (size_t i = c; i < rgb.size(); i += 3) values.push_back(rgb[i]);
        // Relies on RED, GREEN and BLUE being consecutive enum values.
        ExpectChannel(s, StatisticsChannel(RED + c), Reference(values, 256));
    }
    // For (10, 20, 30) blue is largest, so the hue is 60 * (10 - 20) / 20 + 240 = 210. The grey
    // pixel has no hue and is counted as 0, together with pure red.
    ExpectChannel(s, HUE, Reference({0, 120, 240, 210, 0, 20}, 360));
}

TEST(ImageStatistics, Refusals) {
    std::vector<uint8_t> pixels(16, 1);
    ImagePtr image = Image::Create(4, 4, 0, 0, PixelFormat_Mono8, pixels.data());
    ImageStatistics s;
    // Grey is the one channel switched on, so asking for red below finds no results.
    s.SetChannelStatus(GREY, true);
    image->CalculateStatistics(s);
    float mean = 0;
    EXPECT_EQ(CodeOf([&] { s.GetMean(RED, &mean); }), CORVANE_ERR_NOT_AVAILABLE);
    EXPECT_EQ(CodeOf([&] { s.GetMean(NUM_STATISTICS_CHANNELS, &mean); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { s.SetChannelStatus(StatisticsChannel(-1), true); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { s.GetMean(GREY, nullptr); }), CORVANE_ERR_INVALID_ADDRESS);
    ImagePtr signedImage = Image::Create(4, 4, 0, 0, PixelFormat_Mono8s, pixels.data());
    // Signed samples are refused, and the refusal must come before the old results are cleared.
    EXPECT_EQ(CodeOf([&] { signedImage->CalculateStatistics(s); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { s.GetMean(GREY, &mean); }), CORVANE_ERR_SUCCESS);  // the earlier results stay
}
