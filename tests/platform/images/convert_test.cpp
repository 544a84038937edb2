// The conversion engine through the image API: demosaicing against a known scene, thread
// independence, YUV round trips, refusals and destination reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Corvane/Image.h"
#include "images/convert/PolarizedViews.h"

using namespace Corvane;

namespace {

// The demosaicing tests loop over this list, so an algorithm added here is held to flat colour,
// scene error, thread independence and tiny sizes at once.
const ColorProcessingAlgorithm kAlgorithms[] = {NEAREST_NEIGHBOR, NEAREST_NEIGHBOR_AVG, BILINEAR, EDGE_SENSING,
                                                HQ_LINEAR,        IPP,                  DIRECTIONAL_FILTER,
                                                RIGOROUS,         WEIGHTED_DIRECTIONAL_FILTER};

// One mosaic layout with the colour under each pixel. The colour numbers double as indices into an
// RGB triple and as the channel argument of Scene, so their order must stay red, green, blue.
struct Bayer {
    PixelFormatEnums format;
    int colour[2][2];  // 0 red, 1 green, 2 blue at [y & 1][x & 1]
};
// The four ways to place the 2 x 2 tile. In BayerRG8, even rows alternate red and green and odd
// rows green and blue.
const Bayer kBayers[] = {{PixelFormat_BayerRG8, {{0, 1}, {1, 2}}},
                         {PixelFormat_BayerGR8, {{1, 0}, {2, 1}}},
                         {PixelFormat_BayerGB8, {{1, 2}, {0, 1}}},
                         {PixelFormat_BayerBG8, {{2, 1}, {1, 0}}}};

// A smooth colour scene and its mosaic.
double Scene(int c, size_t x, size_t y) {
    // Values stay within 128 ± 90, that is 38 to 218, so they fit a byte without clipping. The
    // phase depends on the colour, which makes the channels differ, so swapped channels raise the
    // measured error.
    return 128 + 90 * std::sin(0.11 * x + 0.7 * c) * std::cos(0.07 * y - 0.3 * c);
}

// The pixels live in the caller's vector, which must outlive the image in case the image refers to
// them. Each pixel stores just the one scene channel that its place in the tile selects.
ImagePtr Mosaic(const Bayer& bayer, size_t w, size_t h, std::vector<uint8_t>& memory) {
    memory.resize(w * h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) memory[y * w + x] = uint8_t(std::lround(Scene(bayer.colour[y & 1][x & 1], x, y)));
    return Image::Create(w, h, 0, 0, bayer.format, memory.data());
}

// A byte view, so its index counts samples only for 8-bit formats; 16-bit results are cast
// separately where they are read.
const uint8_t* Pixels(const ImagePtr& image) { return static_cast<const uint8_t*>(image->GetData()); }

// Turns a library exception into its error code. Other exception types pass through and fail the
// test, and the message is left untouched when nothing is thrown.
Error CodeOf(const std::function<void()>& call, std::string* message = nullptr) {
    try {
        call();
    } catch (const Exception& e) {
        if (message) *message = e.what();
        return e.GetError();
    }
    // Returned when the call did not throw, so an expected refusal that does not happen shows up
    // as a mismatch.
    return CORVANE_ERR_SUCCESS;
}

}  // namespace

TEST(Convert, FlatColourStaysFlatWithEveryAlgorithmAndFilter) {
    for (const Bayer& bayer : kBayers) {
        // Three different levels, so a swapped or mixed channel cannot go unnoticed.
        const uint8_t rgb[3] = {200, 90, 30};
        // Both sides are odd, so the last row and column end in the middle of a 2 x 2 tile, and
        // the border handling is covered too.
        std::vector<uint8_t> mosaic(9 * 7);
        for (size_t y = 0; y < 7; ++y)
            for (size_t x = 0; x < 9; ++x) mosaic[y * 9 + x] = rgb[bayer.colour[y & 1][x & 1]];
        ImagePtr image = Image::Create(9, 7, 0, 0, bayer.format, mosaic.data());
        for (ColorProcessingAlgorithm algorithm : kAlgorithms) {
            ImagePtr out = image->Convert(PixelFormat_RGB8, algorithm);
            ASSERT_EQ(out->GetPixelFormat(), PixelFormat_RGB8);
            // Exact equality is fair here: any weighted mean of equal samples is that same sample,
            // so no rounding tolerance is needed, borders included.
            for (size_t i = 0; i < 9 * 7; ++i)
                ASSERT_EQ(std::memcmp(Pixels(out) + 3 * i, rgb, 3), 0) << "algorithm " << algorithm << ", pixel " << i;
        }
    }
}

TEST(Convert, DemosaicingFollowsTheScene) {
    // Mean error against the scene, interior pixels, 8-bit levels.
    const size_t w = 64, h = 48;
    for (const Bayer& bayer : kBayers) {
        std::vector<uint8_t> memory;
        ImagePtr image = Mosaic(bayer, w, h, memory);
        for (ColorProcessingAlgorithm algorithm : kAlgorithms) {
            // Blue comes first in this output, so scene channel c is found at byte 2 - c of the
            // pixel: red, 0, at byte 2.
            ImagePtr out = image->Convert(PixelFormat_BGR8, algorithm);
            double error = 0;
            size_t n = 0;
            // Two pixels are left out on each side, where interpolation depends on how the border
            // is extended. That leaves 60 x 44 pixels, or 7920 samples, in the mean.
            for (size_t y = 2; y < h - 2; ++y)
                for (size_t x = 2; x < w - 2; ++x)
                    for (int c = 0; c < 3; ++c, ++n)
                        error += std::abs(Pixels(out)[(y * w + x) * 3 + (2 - c)] - Scene(c, x, y));
            // Nearest-neighbour methods take samples from adjacent pixels, and the scene can
            // change by almost 10 levels per pixel across (90 x 0.11), so they get a looser bound
            // than the interpolating ones.
            const double bound = algorithm == NEAREST_NEIGHBOR || algorithm == NEAREST_NEIGHBOR_AVG ? 8.0 : 3.0;
            EXPECT_LT(error / n, bound) << "algorithm " << algorithm << " format " << bayer.format;
        }
    }
}

TEST(Convert, ThreadCountDoesNotChangeTheResult) {
    // The thread count is a static setting shared by all images, so it is saved here and put back
    // at the end for the tests that follow.
    const unsigned before = Image::GetNumDecompressionThreads();
    std::vector<uint8_t> memory;
    ImagePtr image = Mosaic(kBayers[0], 640, 480, memory);
    for (ColorProcessingAlgorithm algorithm : kAlgorithms) {
        Image::SetNumDecompressionThreads(1);
        ImagePtr one = image->Convert(PixelFormat_RGB8, algorithm);
        Image::SetNumDecompressionThreads(4);
        ImagePtr four = image->Convert(PixelFormat_RGB8, algorithm);
        // Demosaicing reads neighbouring rows, so a band that treated its own edge as the image
        // edge would differ from the single-threaded result here. EXPECT rather than ASSERT lets a
        // mismatch still reach the restore below.
        EXPECT_EQ(std::memcmp(Pixels(one), Pixels(four), 640 * 480 * 3), 0) << "algorithm " << algorithm;
    }
    Image::SetNumDecompressionThreads(before);
}

TEST(Convert, YuvRoundTripsWithinRounding) {
    // These layouts store chroma for each pixel, so the round trip loses only rounding. Layouts
    // that share chroma between pixels would blur this colourful input and are tested with grey
    // instead.
    const PixelFormatEnums formats[] = {PixelFormat_YCbCr8, PixelFormat_YUV8_UYV, PixelFormat_YCbCr601_8_CbYCr,
                                        PixelFormat_YCbCr709_8_CbYCr};
    std::vector<uint8_t> rgb(16 * 4 * 3);
    // Samples run from 16 to 239, away from both ends of the range. As 37 and 224 share no factor,
    // the 192 samples are all different, and a misplaced one is likely to exceed the tolerance.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(16 + (i * 37) % 224);
    ImagePtr image = Image::Create(16, 4, 0, 0, PixelFormat_RGB8, rgb.data());
    for (PixelFormatEnums format : formats) {
        // Both directions round to 8 bits, which is why a difference of up to 2 levels is
        // accepted.
        ImagePtr back = image->Convert(format)->Convert(PixelFormat_RGB8);
        for (size_t i = 0; i < rgb.size(); ++i)
            ASSERT_LE(std::abs(int(Pixels(back)[i]) - int(rgb[i])), 2) << "format " << format << " sample " << i;
    }
}

TEST(Convert, GreyThroughEveryYuvLayoutStaysGrey) {
    // Several of these layouts share one chroma pair between two or four pixels. Grey has neutral
    // chroma everywhere, so sharing loses nothing, and the width of 8 holds whole groups of either
    // size.
    const PixelFormatEnums formats[] = {PixelFormat_YUV411Packed,     PixelFormat_YUV422Packed, PixelFormat_YUV444Packed,
                                        PixelFormat_YCbCr422_8,       PixelFormat_YCbCr411_8,   PixelFormat_YUV422_8_UYVY,
                                        PixelFormat_YCbCr601_422_8,   PixelFormat_YCbCr709_411_8_CbYYCrYY};
    std::vector<uint8_t> grey(8 * 2);
    // Levels climb from 0 to 225 in steps of 15, far above the tolerance of 1, so luma bytes read
    // in the wrong order are caught.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 15);
    ImagePtr image = Image::Create(8, 2, 0, 0, PixelFormat_Mono8, grey.data());
    for (PixelFormatEnums format : formats) {
        ImagePtr back = image->Convert(format)->Convert(PixelFormat_Mono8);
        for (size_t i = 0; i < grey.size(); ++i)
            ASSERT_LE(std::abs(int(Pixels(back)[i]) - int(grey[i])), 1) << "format " << format << " pixel " << i;
    }
}

TEST(Convert, MeaninglessConversionsAreRefusedByName) {
    std::vector<uint8_t> memory(16);
    ImagePtr mono = Image::Create(4, 4, 0, 0, PixelFormat_Mono8, memory.data());
    ImagePtr bayer = Image::Create(4, 4, 0, 0, PixelFormat_BayerRG8, memory.data());
    std::string message;
    EXPECT_EQ(CodeOf([&] { mono->Convert(PixelFormat_BayerRG8); }, &message), CORVANE_ERR_IM_NOT_SUPPORTED);
    // The message must name both the source and the destination format, so that a caller can tell
    // which pair was refused.
    EXPECT_NE(message.find("Mono8"), std::string::npos);
    EXPECT_NE(message.find("BayerRG8"), std::string::npos);
    EXPECT_EQ(CodeOf([&] { bayer->Convert(PixelFormat_BayerGB8); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { mono->Convert(PixelFormat_JPEGMono8); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    // A value outside the enumeration is a bad parameter, while a known format that cannot be
    // produced is "not supported"; callers can tell the two apart by the code. The unknown
    // algorithm below follows the same rule.
    EXPECT_EQ(CodeOf([&] { mono->Convert(PixelFormatEnums(100000)); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { mono->Convert(PixelFormat_RGB8, ColorProcessingAlgorithm(99)); }),
              CORVANE_ERR_INVALID_PARAMETER);
    // An odd width cannot be a whole number of 4:2:2 pairs.
    ImagePtr odd = Image::Create(3, 2, 0, 0, PixelFormat_Mono8, memory.data());
    EXPECT_EQ(CodeOf([&] { odd->Convert(PixelFormat_YUV422_8); }), CORVANE_ERR_INVALID_PARAMETER);
}

TEST(Convert, ADestinationLargeEnoughKeepsItsMemory) {
    std::vector<uint8_t> memory;
    ImagePtr image = Mosaic(kBayers[0], 64, 48, memory);
    ImagePtr destination = Image::Create();
    // The first conversion sizes the buffer: 64 x 48 x 3 = 9216 bytes. BGR8 needs the same and
    // Mono8 only 3072, so neither of the next two should need new memory.
    image->Convert(destination, PixelFormat_RGB8, BILINEAR);
    const void* first = destination->GetData();
    image->Convert(destination, PixelFormat_BGR8, BILINEAR);
    image->Convert(destination, PixelFormat_Mono8, BILINEAR);
    EXPECT_EQ(destination->GetData(), first);
    EXPECT_EQ(destination->GetPixelFormat(), PixelFormat_Mono8);
    EXPECT_EQ(destination->GetColorProcessing(), BILINEAR);
    // Converting an image into itself works on a copy.
    image->Convert(image, PixelFormat_RGB8, BILINEAR);
    EXPECT_EQ(image->GetPixelFormat(), PixelFormat_RGB8);
}

TEST(Convert, VectorPathsMatchTheWidePath) {
    // 8-bit mosaics take vector kernels, 16-bit ones the plain loops: with 8-bit values in a
    // 16-bit mosaic both compute the same numbers, short of the 8-bit clamp.
    const size_t w = 67, h = 9;
    std::vector<uint8_t> narrow(w * h);
    std::vector<uint16_t> wide(w * h);
    // Assignment runs right to left, so wide receives the value already cut to 8 bits and both
    // mosaics hold equal numbers. The pattern jumps sharply between neighbours, which pushes
    // HQ_LINEAR beyond the input range.
    for (size_t i = 0; i < narrow.size(); ++i) wide[i] = narrow[i] = uint8_t((i * 7919 + i / 3) % 256);
    ImagePtr image8 = Image::Create(w, h, 0, 0, PixelFormat_BayerGB8, narrow.data());
    ImagePtr image16 = Image::Create(w, h, 0, 0, PixelFormat_BayerGB16, wide.data());
    for (ColorProcessingAlgorithm algorithm : {BILINEAR, HQ_LINEAR}) {
        for (PixelFormatEnums pair : {PixelFormat_RGB8, PixelFormat_BGR8}) {
            ImagePtr out8 = image8->Convert(pair, algorithm);
            // The 16-bit mosaic goes to a 16-bit output so that no depth change takes place;
            // narrowing to 8 bits would scale values of 0 to 255 down to 0 or 1.
            ImagePtr out16 = image16->Convert(pair == PixelFormat_RGB8 ? PixelFormat_RGB16 : PixelFormat_BGR16, algorithm);
            const uint16_t* samples16 = static_cast<const uint16_t*>(out16->GetData());
            // An overshoot such as 300 stays 300 in the 16-bit result but is held at 255 in the
            // 8-bit one, so the wide sample is capped before comparing.
            for (size_t i = 0; i < w * h * 3; ++i)
                ASSERT_EQ(Pixels(out8)[i], std::min<uint16_t>(samples16[i], 255)) << "algorithm " << algorithm << " sample " << i;
        }
    }
    // YUV: the vector decoder against the plain one, which handles the last pixels of a row.
    std::vector<uint8_t> yuyv(34 * 2 * 2);
    for (size_t i = 0; i < yuyv.size(); ++i) yuyv[i] = uint8_t(i * 37 % 256);
    ImagePtr packed = Image::Create(34, 2, 0, 0, PixelFormat_YUV422_8, yuyv.data());
    // Two bytes per pixel put pixel 18 at byte 36. The start must be an even pixel, because a pair
    // shares its chroma. The last pixels of the 34-pixel row are thus decoded again at other
    // positions in a shorter row.
    ImagePtr shifted = Image::Create(16, 1, 0, 0, PixelFormat_YUV422_8, yuyv.data() + 36);  // pixels 18..33
    ImagePtr whole = packed->Convert(PixelFormat_RGB8), part = shifted->Convert(PixelFormat_RGB8);
    EXPECT_EQ(std::memcmp(Pixels(whole) + 18 * 3, Pixels(part), 16 * 3), 0);
}

TEST(Convert, PolarisedQuadrantsAndMonochromeView) {
    // 4 x 4 Polarized8: each 2 x 2 block holds 90, 45 / 135, 0 degrees; values tell the angle.
    const uint8_t angleValue[2][2] = {{90, 45}, {135, 0}};
    std::vector<uint8_t> raw(4 * 4);
    // Adds the number of the 2 x 2 block, 0 to 3 in reading order, to the angle. At x = 1, y = 3
    // the angle is 0 and the block is 2, so the value is 2.
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 4; ++x) raw[y * 4 + x] = uint8_t(angleValue[y & 1][x & 1] + y / 2 * 2 + x / 2);
    ImagePtr image = Image::Create(4, 4, 0, 0, PixelFormat_Polarized8, raw.data());
    const std::pair<detail::convert::PolarizationAngle, uint8_t> angles[] = {
        {detail::convert::PolarizationAngle::I0, 0}, {detail::convert::PolarizationAngle::I45, 45},
        {detail::convert::PolarizationAngle::I90, 90}, {detail::convert::PolarizationAngle::I135, 135}};
    for (const auto& [angle, value] : angles) {
        ImagePtr quadrant = Image::Create();
        // The destination starts empty and gets its size and format from the extraction. The cast
        // by reference throws if the object behind the pointer is not an Image.
        detail::convert::ExtractQuadrant(*image.get(), dynamic_cast<Image&>(*quadrant.get()), angle);
        ASSERT_EQ(quadrant->GetPixelFormat(), PixelFormat_Mono8);
        ASSERT_EQ(quadrant->GetWidth(), 2u);
        // One pixel from each block, in block order: for 45 degrees this is 45, 46, 47, 48.
        const uint8_t expected[4] = {value, uint8_t(value + 1), uint8_t(value + 2), uint8_t(value + 3)};
        EXPECT_EQ(std::memcmp(Pixels(quadrant), expected, 4), 0) << "angle " << int(value);
    }
    ImagePtr mono = image->Convert(PixelFormat_Mono8);
    // Unlike a quadrant, the monochrome view keeps the full 4 x 4 size and each raw value in its
    // place.
    EXPECT_EQ(std::memcmp(Pixels(mono), raw.data(), raw.size()), 0);
    // A quadrant of a colour polarised format keeps its Bayer order, but its samples are no longer
    // packed.
    EXPECT_EQ(detail::convert::QuadrantFormat(PixelFormat_BayerRGPolarized12p), PixelFormat_BayerRG12);
    EXPECT_EQ(CodeOf([&] { detail::convert::QuadrantFormat(PixelFormat_Mono8); }), CORVANE_ERR_IM_NOT_SUPPORTED);
}

TEST(Convert, TinyImagesConvertWithEveryAlgorithm) {
    // Mirrored reads must stay inside images of one or two rows or columns.
    const size_t sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {2, 7}, {7, 2}, {33, 3}};
    for (const auto& size : sizes) {
        // Two bytes per pixel serve both formats; the 8-bit one needs only the first half. Read as
        // 16-bit, each sample is 0x6464, or 25700, so that mosaic is flat as well.
        std::vector<uint8_t> memory(size[0] * size[1] * 2, 100);
        for (PixelFormatEnums format : {PixelFormat_BayerRG8, PixelFormat_BayerGB16}) {
            ImagePtr image = Image::Create(size[0], size[1], 0, 0, format, memory.data());
            for (ColorProcessingAlgorithm algorithm : kAlgorithms) {
                ImagePtr out = image->Convert(PixelFormat_RGB8, algorithm);
                ASSERT_EQ(out->GetWidth(), size[0]);
                // A flat mosaic stays flat, whatever the size (100 exactly from the 8-bit one).
                const uint8_t level = format == PixelFormat_BayerRG8 ? 100 : Pixels(out)[0];
                // For the 16-bit mosaic the first output byte is the reference, so this checks
                // that the result is even, not which level it has.
                for (size_t i = 0; i < size[0] * size[1] * 3; ++i)
                    ASSERT_EQ(Pixels(out)[i], level)
                        << size[0] << " x " << size[1] << " algorithm " << algorithm;
            }
        }
    }
}

TEST(Convert, EveryPairOfFormatsConvertsOrIsRefusedCleanly) {
    // Room for 16 bytes per pixel of the 16 x 4 image, whatever the source format. A width of 16
    // also holds whole groups of two or four pixels, so a size refusal is not expected.
    std::vector<uint8_t> memory(16 * 4 * 16);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 131 + 7);
    // Counts the successes, because a converter that refused every pair would otherwise pass the
    // loop.
    size_t converted = 0;
    for (int from = 0; from < NUM_PIXELFORMAT; ++from) {
        // Created outside the try block, so a format that cannot even be wrapped fails the test
        // instead of counting as a refused conversion.
        ImagePtr image = Image::Create(16, 4, 0, 0, PixelFormatEnums(from), memory.data());
        for (int to = 0; to < NUM_PIXELFORMAT; ++to) {
            try {
                ImagePtr out = image->Convert(PixelFormatEnums(to), BILINEAR);
                ASSERT_EQ(out->GetPixelFormat(), PixelFormatEnums(to));
                ASSERT_EQ(out->GetWidth(), 16u);
                converted++;
            } catch (const Exception& e) {
                // Only "not supported" is accepted; an invalid-parameter or any other library
                // error fails the test and names the pair.
                ASSERT_TRUE(e.GetError() == CORVANE_ERR_IM_NOT_SUPPORTED) << from << " -> " << to << ": " << e.what();
            }
        }
    }
    // Every format converts to itself; the families convert among themselves.
    EXPECT_GT(converted, 10000u) << converted;
}
