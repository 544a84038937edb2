/*
 * Builds a compile-time table of pixel format properties and answers lookups in it. Device codes
 * are collected first, because each table row copies its own from kDeviceCodes. Lookup by format
 * is a range check plus direct indexing, while lookup by name scans the rows.
 */
#include "images/PixelFormatInfo.h"

#include <array>

#include "core/Throw.h"

namespace Corvane::detail {

namespace {

constexpr size_t kFormatCount = static_cast<size_t>(NUM_PIXELFORMAT);

// Device codes come from the camera's own enumeration table, so the two cannot drift apart.
constexpr std::array<uint32_t, kFormatCount> DeviceCodes() {
    std::array<uint32_t, kFormatCount> codes{};
// Entries of other enumerations expand to a discarded branch; a format without an entry keeps code
// 0.
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) \
    if constexpr (std::is_same_v<EnumType, PixelFormatEnums>) codes[Member] = static_cast<uint32_t>(DeviceValue);
#define CORVANE_ENUM_BEGIN(EnumType, Feature)
#define CORVANE_ENUM_MEMBER(EnumType, Member)
#define CORVANE_ENUM_END(EnumType, Sentinel, Count)
#include "Corvane/CameraEnumEntries.inc"
    return codes;
}

constexpr auto kDeviceCodes = DeviceCodes();

constexpr std::array<PixelFormatInfo, kFormatCount> kFormats = {{
#define CORVANE_PIXEL_FORMAT(Member, Name, Bits, Channels, IntType, Packing, Filter)                     \
    PixelFormatInfo{Member,          Name,                  Bits, Channels, IntType_##IntType, PixelPacking::Packing, \
                    ColorFilter::Filter, kDeviceCodes[Member]},
#include "images/PixelFormats.inc"
}};

// The table is in member order: entry i describes member i.
constexpr bool InMemberOrder() {
    for (size_t i = 0; i < kFormats.size(); ++i)
        if (static_cast<size_t>(kFormats[i].format) != i) return false;
    return true;
}
// PixelFormatInfoOf indexes by enum value, so a misplaced row would silently describe another
// format.
static_assert(InMemberOrder(), "PixelFormats.inc must list PixelFormatEnums in member order");

}  // namespace

bool IsPixelFormat(long long value) { return value >= 0 && value < static_cast<long long>(kFormatCount); }

const PixelFormatInfo& PixelFormatInfoOf(PixelFormatEnums format) {
    if (!IsPixelFormat(format))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Pixel format " << static_cast<long long>(format) << " does not exist; valid values are 0 to "
                                      << kFormatCount - 1);
    return kFormats[static_cast<size_t>(format)];
}

// The match is exact and case-sensitive; an unknown name gives nullopt, not an exception.
std::optional<PixelFormatEnums> PixelFormatNamed(std::string_view name) {
    for (const auto& info : kFormats)
        if (name == info.name) return info.format;
    return std::nullopt;
}

size_t PackedRowBytes(const PixelFormatInfo& info, size_t width) {
    // Adding 7 rounds up to a whole byte: 5 pixels of 12 bits are 60 bits, and (60 + 7) / 8 gives
    // 8 bytes.
    return (width * info.bitsPerPixel + 7) / 8;
}

}  // namespace Corvane::detail
