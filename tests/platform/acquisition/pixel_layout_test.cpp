/*
 * Checks how rows of 16-bit samples are packed into each pixel format, and what the layouts say
 * about sizes, valid widths and colour. A parameterised test feeds short hand-made rows to PackRow
 * and compares the bytes one by one. Plain tests then cover frame sizes, packing groups, the
 * refusal of unsupported formats and the conversion to YCbCr. The expected values are written out
 * as literals, so a change in packing or rounding fails here instead of being computed the same
 * wrong way twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/PixelLayout.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;

namespace {

using Row = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// One row to pack and the bytes it must become. The row length is taken from r, so g and b must be
// either empty or equally long.
struct PackCase {
    PixelFormatEnums format;
    Row r, g, b;  // mono layouts use r as the luma row
    size_t row;   // row index in the image (Bayer phase)
    Bytes expected;
};

// Mono samples: 0x1234, 0xFFFF, 0x0000, 0x8080 (as 10 bits 0x048 0x3FF 0x000 0x202,
// as 12 bits 0x123 0xFFF 0x000 0x808).
const Row kMono{0x1234, 0xFFFF, 0x0000, 0x8080};
// The high byte tells channel and column: 0x23 is the third green sample. An expected byte such as
// 0x23 therefore shows at once which source sample a Bayer or RGB layout picked.
const Row kR{0x1100, 0x1200, 0x1300, 0x1400}, kG{0x2100, 0x2200, 0x2300, 0x2400}, kB{0x3100, 0x3200, 0x3300, 0x3400};
// Pure colours at 8 bits: red -> Y 76 Cb 85 Cr 255, blue -> 29 255 107, green -> 150 44 21.
const Row kRedRedBlueBlueR{0xFFFF, 0xFFFF, 0, 0}, kRedRedBlueBlueG{0, 0, 0, 0}, kRedRedBlueBlueB{0, 0, 0xFFFF, 0xFFFF};
// Two different colours side by side, for the formats that store chroma for each pixel: both
// chroma pairs must survive unmixed.
const Row kRedGreenR{0xFFFF, 0}, kRedGreenG{0, 0xFFFF}, kRedGreenB{0, 0};
// Two different colours within one chroma pair, so the 4:2:2 formats must average them: Cb (85 +
// 255) / 2 = 170 and Cr (255 + 107) / 2 = 181.
const Row kRedBlueR{0xFFFF, 0}, kRedBlueG{0, 0}, kRedBlueB{0, 0xFFFF};

class Packing : public ::testing::TestWithParam<PackCase> {};

// Packs a single row and compares it with the literal bytes. The row index matters for Bayer
// formats, where it selects the phase of the mosaic.
TEST_P(Packing, WritesTheExpectedBytes) {
    const PackCase& c = GetParam();
    const PixelLayout& layout = LayoutOf(c.format);
    const size_t width = c.r.size();
    // Empty g and b rows fall back to r, so all three pointers refer to readable samples even for
    // mono cases.
    const uint16_t* channels[3] = {c.r.data(), c.g.empty() ? c.r.data() : c.g.data(), c.b.empty() ? c.r.data() : c.b.data()};
    // One extra byte holds a marker that PackRow must leave alone.
    Bytes out(layout.RowBytes(width) + 1, 0xEE);
    Row scratch(2 * width);
    PackRow(layout, channels, width, c.row, scratch.data(), out.data());
    EXPECT_EQ(out.back(), 0xEE) << "wrote past the row";
    // With the marker removed, the comparison covers exactly RowBytes bytes, so a wrong row size
    // fails as well as a wrong value.
    out.pop_back();
    EXPECT_EQ(out, c.expected) << PixelFormatName(c.format) << " row " << c.row;
}

// The "p" formats fill bytes from the lowest bit up: 0x048 then 0x3FF in Mono10p give 0x48, then
// 0xFC, which holds the top two bits of the first sample and the low six of the second. The
// "Packed" formats keep the high eight bits in the outer bytes and share the middle one: 0x123 and
// 0xFFF become 0x12, 0xF3, 0xFF. Bayer rows alternate by parity, so row 3 of BayerGB8 holds red
// and green like row 1. The index in the name keeps cases of the same format apart.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, Packing,
    ::testing::Values(
        PackCase{PixelFormat_Mono8, kMono, {}, {}, 0, {0x12, 0xFF, 0x00, 0x80}},
        PackCase{PixelFormat_Mono10, kMono, {}, {}, 0, {0x48, 0x00, 0xFF, 0x03, 0x00, 0x00, 0x02, 0x02}},
        PackCase{PixelFormat_Mono12, kMono, {}, {}, 0, {0x23, 0x01, 0xFF, 0x0F, 0x00, 0x00, 0x08, 0x08}},
        PackCase{PixelFormat_Mono16, kMono, {}, {}, 0, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80}},
        PackCase{PixelFormat_Mono10p, kMono, {}, {}, 0, {0x48, 0xFC, 0x0F, 0x80, 0x80}},
        PackCase{PixelFormat_Mono12p, kMono, {}, {}, 0, {0x23, 0xF1, 0xFF, 0x00, 0x80, 0x80}},
        PackCase{PixelFormat_Mono10Packed, kMono, {}, {}, 0, {0x12, 0x30, 0xFF, 0x00, 0x20, 0x80}},
        PackCase{PixelFormat_Mono12Packed, kMono, {}, {}, 0, {0x12, 0xF3, 0xFF, 0x00, 0x80, 0x80}},
        PackCase{PixelFormat_BayerRG8, kR, kG, kB, 0, {0x11, 0x22, 0x13, 0x24}},
        PackCase{PixelFormat_BayerRG8, kR, kG, kB, 1, {0x21, 0x32, 0x23, 0x34}},
        PackCase{PixelFormat_BayerGR8, kR, kG, kB, 0, {0x21, 0x12, 0x23, 0x14}},
        PackCase{PixelFormat_BayerGR8, kR, kG, kB, 1, {0x31, 0x22, 0x33, 0x24}},
        PackCase{PixelFormat_BayerGB8, kR, kG, kB, 0, {0x21, 0x32, 0x23, 0x34}},
        PackCase{PixelFormat_BayerGB8, kR, kG, kB, 3, {0x11, 0x22, 0x13, 0x24}},
        PackCase{PixelFormat_BayerBG8, kR, kG, kB, 0, {0x31, 0x22, 0x33, 0x24}},
        PackCase{PixelFormat_BayerBG8, kR, kG, kB, 1, {0x21, 0x12, 0x23, 0x14}},
        PackCase{PixelFormat_BayerRG16, kR, kG, kB, 0, {0x00, 0x11, 0x00, 0x22, 0x00, 0x13, 0x00, 0x24}},
        PackCase{PixelFormat_BayerGB10, kR, kG, kB, 1, {0x44, 0x00, 0x88, 0x00, 0x4C, 0x00, 0x90, 0x00}},
        PackCase{PixelFormat_BayerBG12, kR, kG, kB, 0, {0x10, 0x03, 0x20, 0x02, 0x30, 0x03, 0x40, 0x02}},
        PackCase{PixelFormat_BayerRG12p, kR, kG, kB, 0, {0x10, 0x01, 0x22, 0x30, 0x01, 0x24}},
        PackCase{PixelFormat_BayerGR10p, kR, kG, kB, 0, {0x84, 0x20, 0xC1, 0x08, 0x14}},
        PackCase{PixelFormat_RGB8, kR, kG, kB, 0, {0x11, 0x21, 0x31, 0x12, 0x22, 0x32, 0x13, 0x23, 0x33, 0x14, 0x24, 0x34}},
        PackCase{PixelFormat_BGR8, kR, kG, kB, 0, {0x31, 0x21, 0x11, 0x32, 0x22, 0x12, 0x33, 0x23, 0x13, 0x34, 0x24, 0x14}},
        PackCase{PixelFormat_RGBa8, {0x1100}, {0x2100}, {0x3100}, 0, {0x11, 0x21, 0x31, 0xFF}},
        PackCase{PixelFormat_BGRa8, {0x1100}, {0x2100}, {0x3100}, 0, {0x31, 0x21, 0x11, 0xFF}},
        PackCase{PixelFormat_YUV422_8, kRedRedBlueBlueR, kRedRedBlueBlueG, kRedRedBlueBlueB, 0, {76, 85, 76, 255, 29, 255, 29, 107}},
        PackCase{PixelFormat_YCbCr422_8, kRedRedBlueBlueR, kRedRedBlueBlueG, kRedRedBlueBlueB, 0, {76, 85, 76, 255, 29, 255, 29, 107}},
        PackCase{PixelFormat_YUV422_8, kRedBlueR, kRedBlueG, kRedBlueB, 0, {76, 170, 29, 181}},
        PackCase{PixelFormat_YUV422_8_UYVY, kRedRedBlueBlueR, kRedRedBlueBlueG, kRedRedBlueBlueB, 0, {85, 76, 255, 76, 255, 29, 107, 29}},
        PackCase{PixelFormat_YCbCr422_8_CbYCrY, kRedBlueR, kRedBlueG, kRedBlueB, 0, {170, 76, 181, 29}},
        PackCase{PixelFormat_YUV8_UYV, kRedGreenR, kRedGreenG, kRedGreenB, 0, {85, 76, 255, 44, 150, 21}},
        PackCase{PixelFormat_YCbCr8_CbYCr, kRedGreenR, kRedGreenG, kRedGreenB, 0, {85, 76, 255, 44, 150, 21}},
        PackCase{PixelFormat_YCbCr8, kRedGreenR, kRedGreenG, kRedGreenB, 0, {76, 85, 255, 150, 44, 21}}),
    [](const auto& info) { return PixelFormatName(info.param.format) + "_" + std::to_string(info.index); });

// Rows follow each other without padding: 1440 samples of 10 bits take 1800 bytes when packed,
// while 12-bit samples in two bytes each take 2880.
TEST(PixelLayout, FrameBytesAreExact) {
    struct Case {
        PixelFormatEnums format;
        size_t rowBytes;  // for 1440 pixels
    };
    // The 4:2:2 format needs two bytes a pixel, as two pixels share one chroma pair; YCbCr8_CbYCr
    // stores chroma for every pixel and needs three.
    for (const Case c : {Case{PixelFormat_Mono8, 1440}, Case{PixelFormat_Mono12, 2880}, Case{PixelFormat_Mono10p, 1800},
                         Case{PixelFormat_Mono12p, 2160}, Case{PixelFormat_BayerRG12Packed, 2160},
                         Case{PixelFormat_RGB8, 4320}, Case{PixelFormat_BGRa8, 5760}, Case{PixelFormat_YUV422_8, 2880},
                         Case{PixelFormat_YCbCr8_CbYCr, 4320}}) {
        EXPECT_EQ(LayoutOf(c.format).FrameBytes(1440, 1080), c.rowBytes * 1080) << PixelFormatName(c.format);
    }
}

// A row holds whole packing groups (four 10-bit or two 12-bit samples of a "p" format, two
// samples of a "Packed" one), whole Bayer pairs and whole chroma pairs; polarised sensors
// deliver their raw samples, one a pixel, not a colour mosaic.
TEST(PixelLayout, RowsHoldWholeGroups) {
    // The width decides only fits; colour is a property of the format and is checked whatever the
    // width.
    struct Case {
        PixelFormatEnums format;
        size_t width;
        bool fits, colour;
    };
    // Six Mono10p samples take 60 bits, which is no whole number of bytes, whereas four take 40.
    // BayerGR10p at width 6 has whole Bayer pairs but still breaks the group of four. YUV8_UYV
    // accepts an odd width because no chroma is shared between pixels.
    for (const Case c : {Case{PixelFormat_Mono8, 3, true, false}, Case{PixelFormat_Mono10p, 4, true, false},
                         Case{PixelFormat_Mono10p, 6, false, false}, Case{PixelFormat_Mono12p, 3, false, false},
                         Case{PixelFormat_Mono12Packed, 2, true, false}, Case{PixelFormat_BayerGR8, 3, false, true},
                         Case{PixelFormat_BayerGR10p, 6, false, true}, Case{PixelFormat_BayerBG16, 2, true, true},
                         Case{PixelFormat_Polarized8, 3, true, false}, Case{PixelFormat_BayerRGPolarized16, 3, true, false},
                         Case{PixelFormat_YUV422_8, 3, false, true}, Case{PixelFormat_YUV8_UYV, 3, true, true},
                         Case{PixelFormat_RGB8Packed, 1, true, true}}) {
        const PixelLayout& layout = LayoutOf(c.format);
        EXPECT_EQ(layout.RowFits(c.width), c.fits) << PixelFormatName(c.format) << " width " << c.width;
        EXPECT_EQ(layout.IsColour(), c.colour) << PixelFormatName(c.format);
    }
}

// A refused format must be named in the error message, and IsSupported must give the same answer
// without throwing.
TEST(PixelLayout, UnsupportedFormatsNameThemselves) {
    for (PixelFormatEnums f : {PixelFormat_Mono32f, PixelFormat_RGB8_Planar, PixelFormat_YCbCr601_422_8, UNKNOWN_PIXELFORMAT}) {
        const auto thrown = Catch([&] { LayoutOf(f); });
        EXPECT_EQ(thrown.code, CORVANE_ERR_INVALID_PARAMETER);
        EXPECT_NE(thrown.message.find(PixelFormatName(f)), std::string::npos) << thrown.message;
        EXPECT_FALSE(IsSupported(f));
    }
    EXPECT_EQ(PixelFormatName(PixelFormat_Mono32f), "Mono32f");
    // A value outside the enumeration has to be refused like a known but unsupported format, not
    // used to look up a layout.
    EXPECT_EQ(Catch([] { LayoutOf(PixelFormatEnums(-5)); }).code, CORVANE_ERR_INVALID_PARAMETER);
}

// Greys must give exactly 128 for both chroma values. Pure red reaches the limit: its Cr works out
// at 255.5 and is held at 255. For 100, 150, 200 the luma is 140.75, stored as 141.
TEST(PixelLayout, YCbCrIsFullRangeBt601) {
    struct Case {
        unsigned r, g, b;
        uint8_t y, cb, cr;
    };
    for (const Case c : {Case{255, 255, 255, 255, 128, 128}, Case{0, 0, 0, 0, 128, 128}, Case{128, 128, 128, 128, 128, 128},
                         Case{255, 0, 0, 76, 85, 255}, Case{0, 255, 0, 150, 44, 21}, Case{0, 0, 255, 29, 255, 107},
                         Case{100, 150, 200, 141, 161, 99}}) {
        const YCbCr v = ToYCbCr(c.r, c.g, c.b);
        // The casts make a failure print numbers; gtest would show uint8_t values as characters.
        EXPECT_EQ(int(v.y), int(c.y)) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(int(v.cb), int(c.cb)) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(int(v.cr), int(c.cr)) << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
