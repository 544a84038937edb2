/*
 * Checks the pixel format table against the list of camera enum entries, which serves as the
 * independent reference. DeviceEntries collects the members, names and device codes from that
 * list, and the tests compare them with what PixelFormatInfoOf returns. Further tests check that
 * the table agrees with itself, meaning that sample type, packing, channels and bits per pixel fit
 * together, and compare a handful of formats with values written out by hand.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Corvane/Exception.h"
#include "images/PixelFormatInfo.h"

using namespace Corvane;
using namespace Corvane::detail;

namespace {
struct DeviceEntry {
    PixelFormatEnums member;
    std::string name;
    long long code;
};

std::vector<DeviceEntry> DeviceEntries() {
    std::vector<DeviceEntry> entries;
// The included list expands this macro for entries of different enums, and the condition keeps the
// pixel formats. Outside a template a discarded if constexpr branch must still compile, so Member
// is cast even though it already has the right type in the branch that runs.
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) \
    if constexpr (std::is_same_v<EnumType, PixelFormatEnums>) entries.push_back({static_cast<PixelFormatEnums>(Member), Symbolic, DeviceValue});
#include "Corvane/CameraEnumEntries.inc"
    return entries;
}
}  // namespace

TEST(PixelFormatTable, DescribesEveryMemberUnderTheDevicesName) {
    const auto entries = DeviceEntries();
    // A format added to the entry list changes this count, so the number has to be updated
    // together with the table.
    ASSERT_EQ(entries.size(), 253u);
    for (const auto& entry : entries) {
        const auto& info = PixelFormatInfoOf(entry.member);
        EXPECT_EQ(info.format, entry.member);
        EXPECT_EQ(info.name, entry.name);
        EXPECT_EQ(info.deviceCode, static_cast<uint32_t>(entry.code)) << entry.name;
        // The lookup by name has to lead back to the same member, so two formats cannot share a
        // name.
        EXPECT_EQ(PixelFormatNamed(entry.name), entry.member);
    }
    // The unknown format has an entry of its own with 0 bits and does not throw, while values
    // outside the table on either side do.
    EXPECT_EQ(PixelFormatInfoOf(UNKNOWN_PIXELFORMAT).bitsPerPixel, 0u);
    EXPECT_THROW(PixelFormatInfoOf(NUM_PIXELFORMAT), Exception);
    EXPECT_THROW(PixelFormatInfoOf(static_cast<PixelFormatEnums>(-1)), Exception);
}

// The device code carries the bits per pixel (bits 16-23); only single-colour R/G/B formats,
// which devices report packed but images hold one sample in 16 bits, differ.
TEST(PixelFormatTable, BitsPerPixelAgreeWithTheDeviceCodes) {
    const std::set<std::string> unpackedInSixteen = {"R10", "R12", "G10", "G12", "B10", "B12"};
    for (const auto& entry : DeviceEntries()) {
        const auto& info = PixelFormatInfoOf(entry.member);
        // For Mono8 the code is 0x01080001; shifted right by 16 it is 0x0108, and the mask leaves
        // 8.
        const unsigned deviceBits = (static_cast<uint32_t>(entry.code) >> 16) & 0xFF;
        EXPECT_EQ(info.bitsPerPixel, unpackedInSixteen.count(entry.name) ? 16u : deviceBits) << entry.name;
    }
}

// Unpacked sample types fill whole elements: channels x element bits = bits per pixel.
TEST(PixelFormatTable, SampleTypeMatchesPacking) {
    // The enum values serve as indexes from 0, and the loop stops before UNKNOWN_PIXELFORMAT,
    // which has no samples to check.
    for (int f = 0; f < UNKNOWN_PIXELFORMAT; ++f) {
        const auto& info = PixelFormatInfoOf(static_cast<PixelFormatEnums>(f));
        unsigned elementBits = 0;
        switch (info.intType) {
            case IntType_UINT8: case IntType_INT8: elementBits = 8; break;
            case IntType_UINT10: case IntType_UINT12: case IntType_UINT14: case IntType_UINT16: case IntType_INT16:
                elementBits = 16; break;
            case IntType_FLOAT32: elementBits = 32; break;
            // The lower-case p types are packed from the lowest bit and the upper-case P types in
            // the GigE layout. Both leave the loop body through continue, because samples that
            // share bytes do not fill whole elements.
            case IntType_UINT10p: case IntType_UINT12p:
                EXPECT_TRUE(info.packing == PixelPacking::LsbPacked || info.packing == PixelPacking::Planar) << info.name;
                continue;
            case IntType_UINT10P: case IntType_UINT12P:
                EXPECT_EQ(info.packing, PixelPacking::GigEPacked) << info.name;
                continue;
            default: continue;
        }
        // Formats with 4:2:2 or 4:1:1 subsampling share colour samples between pixels, so their
        // average bits per pixel is below channels times element bits.
        const bool subsampled = std::string(info.name).find("422") != std::string::npos ||
                                std::string(info.name).find("411") != std::string::npos;
        if (!subsampled) {
            EXPECT_EQ(info.channels * elementBits, info.bitsPerPixel) << info.name;
        }
    }
}

TEST(PixelFormatTable, KnownFormats) {
    struct Case { PixelFormatEnums format; unsigned bits, channels; PixelFormatIntType type; ColorFilter filter; };
    // Mono12 keeps each sample in 16 bits, while Mono12p and Mono12Packed both use 12 and differ
    // in the sample type, which tells the two layouts apart.
    const Case cases[] = {
        {PixelFormat_Mono8, 8, 1, IntType_UINT8, ColorFilter::None},
        {PixelFormat_Mono8s, 8, 1, IntType_INT8, ColorFilter::None},
        {PixelFormat_Mono12, 16, 1, IntType_UINT12, ColorFilter::None},
        {PixelFormat_Mono12p, 12, 1, IntType_UINT12p, ColorFilter::None},
        {PixelFormat_Mono12Packed, 12, 1, IntType_UINT12P, ColorFilter::None},
        {PixelFormat_BayerRG8, 8, 1, IntType_UINT8, ColorFilter::BayerRG},
        {PixelFormat_BayerGB10p, 10, 1, IntType_UINT10p, ColorFilter::BayerGB},
        {PixelFormat_RGB8, 24, 3, IntType_UINT8, ColorFilter::None},
        {PixelFormat_BGRa16, 64, 4, IntType_UINT16, ColorFilter::None},
        {PixelFormat_Mono32f, 32, 1, IntType_FLOAT32, ColorFilter::None},
        {PixelFormat_RGB16s, 48, 3, IntType_INT16, ColorFilter::None},
        {PixelFormat_YCbCr8_CbYCr, 24, 3, IntType_UINT8, ColorFilter::None},
        {PixelFormat_Raw16, 16, 1, IntType_UINT16, ColorFilter::None},
    };
    for (const auto& c : cases) {
        const auto& info = PixelFormatInfoOf(c.format);
        EXPECT_EQ(info.bitsPerPixel, c.bits) << info.name;
        EXPECT_EQ(info.channels, c.channels) << info.name;
        EXPECT_EQ(info.intType, c.type) << info.name;
        EXPECT_EQ(info.colorFilter, c.filter) << info.name;
    }
    // 7.5 bytes round up to 8.
    EXPECT_EQ(PackedRowBytes(PixelFormatInfoOf(PixelFormat_Mono12p), 5), 8u);  // 60 bits
}
