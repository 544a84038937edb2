// How the conversion engine reads a pixel format: which family of kernels handles it, how its
// samples are stored and how many significant bits they carry. Derived from the pixel-format
// table, so every format the table knows is either classified here or refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/PixelFormatInfo.h"

namespace Corvane::detail::convert {

enum class Family {
    Unsupported,
    Mono,    // one sample a pixel, no colour filter (Mono, Raw, R/G/B planes, polarised views)
    Mosaic,  // one sample a pixel under a Bayer colour filter
    Rgb,     // interleaved red, green, blue (either order), optionally alpha
    Yuv,     // 8-bit luma and chroma, subsampled or not
};

enum class Storage {
    Bytes,       // one byte a sample
    Words,       // one little-endian 16-bit word a sample, value in the low bits
    LsbPacked,   // samples back to back, lowest bit first
    GigEPacked,  // two 10- or 12-bit samples in three bytes
    Triplets32,  // three 10-bit samples in one little-endian 32-bit word, lowest first
};

// Byte positions of one group of YUV pixels: `pixels` pixels share one chroma pair.
struct YuvLayout {
    unsigned pixels = 1, bytes = 3;
    unsigned y[4] = {0, 0, 0, 0};
    unsigned u = 0, v = 0;
};

enum class YuvMatrix { Bt601Full, Bt601Video, Bt709Video };

struct ConvertFormat {
    PixelFormatEnums format = UNKNOWN_PIXELFORMAT;
    const char* name = "";
    Family family = Family::Unsupported;
    Storage storage = Storage::Bytes;
    unsigned bits = 8;      // significant bits of one sample
    unsigned channels = 1;  // samples a pixel as stored (alpha included)
    bool bgr = false;       // blue first
    bool alpha = false;
    ColorFilter filter = ColorFilter::None;
    YuvLayout yuv;
    YuvMatrix matrix = YuvMatrix::Bt601Full;
};

ConvertFormat ClassifyFormat(PixelFormatEnums format);

// True when the format is a Bayer mosaic (the polarised Bayer layout is read as raw samples).
inline bool IsBayer(ColorFilter f) {
    return f == ColorFilter::BayerRG || f == ColorFilter::BayerGB || f == ColorFilter::BayerGR ||
           f == ColorFilter::BayerBG;
}

}  // namespace Corvane::detail::convert
