// Sample storage and depth: packing round trips, known bytes, rounding of depth changes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "images/convert/ConvertFormat.h"
#include "images/convert/SampleKernels.h"

using namespace Corvane;
using namespace Corvane::detail::convert;

TEST(ConvertSamples, EveryPackedLayoutRoundTrips) {
    const PixelFormatEnums formats[] = {PixelFormat_Mono10p,      PixelFormat_Mono12p,        PixelFormat_Mono12Packed,
                                        PixelFormat_Mono10Packed, PixelFormat_Mono1p,         PixelFormat_Mono2p,
                                        PixelFormat_Mono4p,       PixelFormat_BayerRG10p,     PixelFormat_BayerGB12Packed,
                                        PixelFormat_RGB10p,       PixelFormat_RGB12p,         PixelFormat_Mono14,
                                        PixelFormat_RGB10p32,
                                        PixelFormat_Polarized12p, PixelFormat_BayerRGPolarized10p};
    // The fixed seed gives the same sample values on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (PixelFormatEnums format : formats) {
        const ConvertFormat f = ClassifyFormat(format);
        ASSERT_NE(f.family, Family::Unsupported) << f.name;
        // Counts are samples, not pixels, so 1, 2, 5, 8 and 13 also end the RGB layouts in the
        // middle of a triplet.
        for (size_t count : {1, 2, 3, 5, 8, 13}) {
            std::vector<uint16_t> values(count), back(count);
            // The mask keeps each value within the format's depth: 10 bits give 0x3FF. Higher bits
            // could not survive packing and would fail the comparison.
            for (auto& v : values) v = uint16_t(random() & ((1u << f.bits) - 1));
            // One guard byte follows the row. Three 12-bit samples take 36 bits, so at least 5
            // bytes, and the 0xEE after the stored bytes must survive PackRow.
            std::vector<uint8_t> stored(StoredBytes(f.storage, f.bits, count) + 1, 0xEE);
            PackRow(values.data(), f.storage, f.bits, count, stored.data());
            EXPECT_EQ(stored.back(), 0xEE) << f.name << ": wrote past the row";
            UnpackRow(stored.data(), f.storage, f.bits, count, back.data());
            EXPECT_EQ(back, values) << f.name << " x " << count;
        }
    }
}

TEST(ConvertSamples, KnownBytesOfThePackedLayouts) {
    // 0xABC and 0x123: LSB-packed puts the low bits first; the GigE layout the high bytes outside.
    const uint16_t values[2] = {0xABC, 0x123};
    uint8_t lsb[3], gige[3];
    PackRow(values, Storage::LsbPacked, 12, 2, lsb);
    PackRow(values, Storage::GigEPacked, 12, 2, gige);
    // The low byte 0xBC comes first; the middle byte holds 0xA in its low half and the 3 of 0x123
    // in its high half; 0x12 ends the group.
    EXPECT_EQ(std::vector<uint8_t>(lsb, lsb + 3), (std::vector<uint8_t>{0xBC, 0x3A, 0x12}));
    // Here 0xAB and 0x12 are the top eight bits of each sample, and the middle byte joins the low
    // nibbles, 0xC below and 3 above.
    EXPECT_EQ(std::vector<uint8_t>(gige, gige + 3), (std::vector<uint8_t>{0xAB, 0x3C, 0x12}));
    // RGB10p32: red, green, blue from the lowest bit of a little-endian word, two bits spare.
    const uint16_t rgb[3] = {0x3FF, 0x000, 0x155};
    uint8_t word[4];
    PackRow(rgb, Storage::Triplets32, 10, 3, word);
    // The word is 0x3FF | 0x155 << 20 = 0x155003FF, stored lowest byte first.
    EXPECT_EQ(std::vector<uint8_t>(word, word + 4), (std::vector<uint8_t>{0xFF, 0x03, 0x50, 0x15}));
    uint16_t wide[2];
    Unpack12pTo16(lsb, 2, wide);
    // Widening shifts left by four and repeats the top nibble at the bottom, 0xABC0 | 0xA, so that
    // 0xFFF would reach 0xFFFF.
    EXPECT_EQ(wide[0], 0xABCA);
    EXPECT_EQ(wide[1], 0x1231);
}

TEST(ConvertSamples, NarrowingRoundsToNearest) {
    for (unsigned from : {10u, 12u, 14u, 16u}) {
        const uint32_t full = (1u << from) - 1;
        std::vector<uint16_t> in(full + 1);
        for (uint32_t v = 0; v <= full; ++v) in[v] = uint16_t(v);
        std::vector<uint8_t> out(in.size());
        NarrowRow(in.data(), from, out.data(), in.size());
        for (uint32_t v = 0; v <= full; v += 7) {
            // For 10 bits, value 7 is exactly 1.745 and must become 2; truncating to 1 would be
            // off by 0.745. The tiny extra margin absorbs floating-point error.
            const double exact = v * 255.0 / full;
            EXPECT_LE(std::abs(out[v] - exact), 0.5 + 1e-9) << from << " bits, value " << v;
        }
        // Checked apart because the stride of 7 can step over the last value: for 10 bits it stops
        // at 1022, not 1023.
        EXPECT_EQ(out[full], 255);
    }
}

TEST(ConvertSamples, WideningKeepsZeroAndFullScale) {
    for (unsigned from : {8u, 10u, 12u, 14u}) {
        const uint32_t full = (1u << from) - 1;
        std::vector<uint16_t> in(full + 1), out(full + 1);
        for (uint32_t v = 0; v <= full; ++v) in[v] = uint16_t(v);
        RescaleRow(in.data(), from, out.data(), 16, in.size());
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[full], 65535);
        for (uint32_t v = 1; v <= full; ++v) {
            // Strict growth means that no two input levels merge. The error bound of one level
            // accepts methods that do not round to nearest, unlike the half level asked of
            // NarrowRow.
            ASSERT_GT(out[v], out[v - 1]);
            ASSERT_LT(std::abs(out[v] - v * 65535.0 / full), 1.0) << from << " bits, value " << v;
        }
    }
}
