/*
 * Turns a pixel format's table entry into the description the conversion kernels work from.
 * ClassifyFormat starts with the family at Unsupported, tries the 8-bit YUV layouts first, then
 * settles storage and bit depth, and sets the family last. Any return before that point refuses
 * the format, even though other fields may already be filled in, so the family has to be checked
 * before the rest is used.
 */
#include "images/convert/ConvertFormat.h"

#include <string_view>

namespace Corvane::detail::convert {

namespace {

// Zero means the type gives no usable depth. ClassifyFormat then refuses the format, unless it is
// packed monochrome whose depth can be taken from the bits per pixel.
unsigned SignificantBits(PixelFormatIntType type) {
    switch (type) {
        case IntType_UINT8: return 8;
        case IntType_UINT10: case IntType_UINT10p: case IntType_UINT10P: return 10;
        case IntType_UINT12: case IntType_UINT12p: case IntType_UINT12P: return 12;
        case IntType_UINT14: return 14;
        case IntType_UINT16: return 16;
        default: return 0;
    }
}

// substr shortens the count to what s holds, so a name shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The 8-bit YUV layouts, from the format's name: the order of the letters is the byte order.
bool ClassifyYuv(std::string_view name, ConvertFormat& f) {
    // Reads f.format and f.channels, so both must be set before the call. On false the family is
    // untouched.
    if (!(StartsWith(name, "YUV") || StartsWith(name, "YCbCr"))) return false;
    if (f.channels != 3) return false;
    // 709 is tested before 601; a name with neither gets the full-range matrix.
    f.matrix = Contains(name, "709") ? YuvMatrix::Bt709Video
               : Contains(name, "601") ? YuvMatrix::Bt601Video
                                       : YuvMatrix::Bt601Full;
    const unsigned bpp = PixelFormatInfoOf(f.format).bitsPerPixel;
    YuvLayout& l = f.yuv;
    if (bpp == 24) {
        // Y Cb Cr unless the name says the chroma comes first (CbYCr, UYV, the legacy 444).
        const bool chromaFirst = Contains(name, "CbYCr") || Contains(name, "UYV") || name == "YUV444Packed";
        l = chromaFirst ? YuvLayout{1, 3, {1}, 0, 2} : YuvLayout{1, 3, {0}, 1, 2};
    } else if (bpp == 16) {
        const bool chromaFirst = Contains(name, "CbYCrY") || Contains(name, "UYVY") || name == "YUV422Packed";
        // Two 16-bit pixels make a four-byte group. Chroma first is U Y V Y: luma at bytes 1 and
        // 3, u at 0, v at 2.
        l = chromaFirst ? YuvLayout{2, 4, {1, 3}, 0, 2} : YuvLayout{2, 4, {0, 2}, 1, 3};
    } else if (bpp == 12) {
        const bool chromaFirst = Contains(name, "CbYYCrYY") || Contains(name, "UYYVYY") || name == "YUV411Packed";
        // Four 12-bit pixels fill six bytes around one chroma pair, chroma first being U Y Y V Y
        // Y.
        l = chromaFirst ? YuvLayout{4, 6, {1, 2, 4, 5}, 0, 3} : YuvLayout{4, 6, {0, 1, 3, 4}, 2, 5};
    } else {
        return false;
    }
    f.family = Family::Yuv;
    return true;
}

}  // namespace

ConvertFormat ClassifyFormat(PixelFormatEnums format) {
    const PixelFormatInfo& info = PixelFormatInfoOf(format);
    ConvertFormat f;
    f.format = format;
    f.name = info.name;
    f.filter = info.colorFilter;
    f.channels = info.channels;
    f.bits = SignificantBits(info.intType);
    const std::string_view name = info.name;
    // YUV layouts store three 8-bit components in 12, 16 or 24 bits a pixel.
    if (info.packing == PixelPacking::Unpacked && f.bits == 8 && ClassifyYuv(name, f)) return f;
    switch (info.packing) {
        case PixelPacking::Unpacked:
            // Three channels at 24 bits a pixel are bytes; at 48 they are words, which the size
            // check below confirms.
            f.storage = info.bitsPerPixel == 8 * info.channels ? Storage::Bytes : Storage::Words;
            break;
        case PixelPacking::LsbPacked: f.storage = Storage::LsbPacked; break;
        case PixelPacking::GigEPacked: f.storage = Storage::GigEPacked; break;
        default: return f;
    }
    // Packed one-, two- and four-bit monochrome carry their depth only in the bit count.
    if (f.bits == 0 && info.channels == 1 && info.packing == PixelPacking::LsbPacked &&
        info.colorFilter == ColorFilter::None &&
        StartsWith(name, "Mono"))
        f.bits = info.bitsPerPixel;
    if (f.bits == 0) return f;
    if (f.storage == Storage::Bytes && f.bits != 8) return f;
    if (f.storage == Storage::Words && info.bitsPerPixel != 16 * info.channels) return f;
    // Tested before the exact-size rule, which would refuse this layout because 3 x 10 is 30, not
    // 32.
    if (f.storage == Storage::LsbPacked && info.channels == 3 && f.bits == 10 && info.bitsPerPixel == 32)
        f.storage = Storage::Triplets32;  // RGB10p32: two bits of padding a pixel
    else if (f.storage == Storage::LsbPacked && info.bitsPerPixel != f.bits * info.channels)
        return f;

    if (StartsWith(name, "YUV") || StartsWith(name, "YCbCr")) return f;  // deeper YUV: not converted
    if (info.channels == 1) {
        if (IsBayer(info.colorFilter)) {
            f.family = Family::Mosaic;
        } else if (info.colorFilter == ColorFilter::None || info.colorFilter == ColorFilter::Polarized ||
                   info.colorFilter == ColorFilter::BayerRGPolarized) {
            // Polarised sensors convert to their raw monochrome view, sample for sample.
            if (Contains(name, "Coord3D") || Contains(name, "Confidence")) return f;
            f.family = Family::Mono;
        }
        // A single-channel format with another colour filter leaves here still Unsupported.
        return f;
    }
    // The prefix also admits names with an alpha suffix, so the channel count decides alpha. 565
    // is excluded because its channels differ in width.
    if ((info.channels == 3 || info.channels == 4) && (StartsWith(name, "RGB") || StartsWith(name, "BGR")) &&
        !Contains(name, "565") && f.storage != Storage::GigEPacked) {
        f.family = Family::Rgb;
        f.bgr = StartsWith(name, "BGR");
        f.alpha = info.channels == 4;
    }
    return f;
}

}  // namespace Corvane::detail::convert
