// What the image code knows about each pixel format: storage size, channels, sample type,
// packing and colour filter. The data lives in PixelFormats.inc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/Export.h"

namespace Corvane::detail {

enum class PixelPacking { Unpacked, LsbPacked, GigEPacked, Planar, Compressed };

enum class ColorFilter {
    None,
    BayerRG,
    BayerGB,
    BayerGR,
    BayerBG,
    BayerRGPolarized,
    Polarized,
    BiColorRGBG,
    BiColorBGRG,
    SparseWBWG,
    SparseWGWB,
    SparseWGWR,
    SparseWRWG
};

struct PixelFormatInfo {
    PixelFormatEnums format;
    const char* name;
    unsigned bitsPerPixel;
    unsigned channels;
    PixelFormatIntType intType;
    PixelPacking packing;
    ColorFilter colorFilter;
    // The pixel-format-naming-convention code a device reports (0 when it has none).
    uint32_t deviceCode;
};

// Every format, UNKNOWN_PIXELFORMAT included; a value outside the enumeration is an error.
// Declared for the video library too.
CORVANE_INTERNAL_API const PixelFormatInfo& PixelFormatInfoOf(PixelFormatEnums format);
bool IsPixelFormat(long long value);
std::optional<PixelFormatEnums> PixelFormatNamed(std::string_view name);

// Bytes of one row of pixels without padding (packed rows end on a whole byte).
size_t PackedRowBytes(const PixelFormatInfo& info, size_t width);

}  // namespace Corvane::detail
