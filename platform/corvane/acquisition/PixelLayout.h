// How the virtual camera lays out the pixels of each format it can produce, and the packer
// that turns one row of the internal 16-bit scene into the format's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

enum class PixelKind { Mono, Bayer, Rgb, Yuv };
// Unpacked8/16: one byte or a little-endian 16-bit word per sample. LsbPacked: samples back
// to back, lowest bit first ("p" formats). GigEPacked: two samples in three bytes ("Packed").
enum class SampleStorage { Unpacked8, Unpacked16, LsbPacked, GigEPacked };
enum class YuvOrder { YUYV, UYVY, UYV, YUV };

struct PixelLayout {
    PixelFormatEnums format;
    PixelKind kind;
    SampleStorage storage;
    unsigned sampleBits;      // significant bits of one sample
    unsigned bitsPerPixel;    // storage bits of one pixel, all channels
    unsigned pixelsPerGroup;  // a row holds whole groups: packed words, chroma pairs
    // Bayer: channel (0 R, 1 G, 2 B) at [row parity][column parity].
    std::array<std::array<uint8_t, 2>, 2> cfa{};
    // Rgb: source channel of each stored byte; 3 or 4 bytes (alpha stored as 255).
    std::array<uint8_t, 4> channelOrder{};
    unsigned channelsStored = 1;
    YuvOrder yuv = YuvOrder::YUYV;

    bool IsColour() const { return kind != PixelKind::Mono; }
    bool RowFits(size_t width) const { return width % pixelsPerGroup == 0; }
    size_t RowBytes(size_t width) const { return (width * bitsPerPixel + 7) / 8; }
    size_t FrameBytes(size_t width, size_t height) const { return RowBytes(width) * height; }
};

// Throws CORVANE_ERR_INVALID_PARAMETER with the format's name for a format it cannot produce.
const PixelLayout& LayoutOf(PixelFormatEnums format);
bool IsSupported(PixelFormatEnums format);
std::string PixelFormatName(PixelFormatEnums format);

// Internal rows hold linear 16-bit values (0..65535): channel 0 only (luma) for Mono
// layouts, channels 0..2 (R, G, B) otherwise. `row` is the row's index in the delivered image
// (it picks the Bayer phase). `scratch` needs 2 x `width` words.
void PackRow(const PixelLayout& layout, const uint16_t* const channels[3], size_t width, size_t row, uint16_t* scratch,
             uint8_t* out);

// BT.601 full-range conversion of 8-bit RGB, rounded to nearest.
struct YCbCr {
    uint8_t y, cb, cr;
};
YCbCr ToYCbCr(unsigned r, unsigned g, unsigned b);

}  // namespace Corvane::detail
