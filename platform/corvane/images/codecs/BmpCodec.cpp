// Windows bitmaps, written and read by us: 8-bit grey with a palette, 24-bit BGR and 32-bit
// BGRA (with an alpha mask in a version 4 header), rows bottom-up and padded to 4 bytes.
// The reader also takes 1- and 4-bit palettes and top-down rows; compressed bitmaps are refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane::detail {

const FileCapabilities kBmpCapabilities{"BMP", true, true, true, false};

namespace {

constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kV4HeaderSize = 108;
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
// Stored little-endian, these masks put blue in byte 0 of a pixel, green in 1, red in 2 and alpha
// in 3, the order in which the pixel loops of both the writer and the reader address the bytes.
constexpr uint32_t kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF, kAlphaMask = 0xFF000000;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, which makes the four bytes little-endian on any host.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

[[noreturn]] void Invalid(const EncodedBytes& file, const char* what) {
    CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a readable BMP file: " << what);
}

}  // namespace

// Builds all headers in memory, writes them in one go, then writes the rows from the last to the
// first. The caller commits the file.
void WriteBmp(const PixelSource& source, const BMPOption& option, ReplacingFile& file) {
    const bool indexed = option.indexedColor_8bit;
    if (indexed && source.Channels() != 1)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "8-bit indexed BMP files hold grey (Mono8) images only; save a colour image "
                                                    "without indexedColor_8bit");
    // Grey images without a palette are written as 24-bit grey pixels.
    const unsigned outChannels = indexed ? 1 : source.Channels() == 4 ? 4 : 3;
    // Alpha needs the longer header because the 40-byte one has no field for an alpha mask.
    const uint32_t headerSize = outChannels == 4 ? kV4HeaderSize : kInfoHeaderSize;
    const uint32_t paletteBytes = indexed ? 256 * 4 : 0;
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes are 15 bytes and take 16 in the file.
    const uint64_t rowBytes = (source.Width() * outChannels + 3) / 4 * 4;
    const uint64_t pixelBytes = rowBytes * source.Height();
    // Where the pixels start: 1078 with a palette (14 + 40 + 1024), 54 for 24-bit and 122 for
    // 32-bit files.
    const uint64_t offset = kFileHeaderSize + headerSize + paletteBytes;
    // The side limits match the signed header fields. They also keep the sum meaningful: at 4
    // bytes per pixel, two sides of INT32_MAX still give a product that fits 64 bits.
    if (source.Width() > INT32_MAX || source.Height() > INT32_MAX || offset + pixelBytes > UINT32_MAX)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image is too large for a BMP file (4 GB at most)");

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    Put32(header, static_cast<uint32_t>(offset + pixelBytes));
    Put32(header, 0);
    Put32(header, static_cast<uint32_t>(offset));
    Put32(header, headerSize);
    Put32(header, static_cast<uint32_t>(source.Width()));
    Put32(header, static_cast<uint32_t>(source.Height()));  // positive: bottom-up rows
    Put16(header, 1);
    Put16(header, outChannels * 8);
    Put32(header, outChannels == 4 ? kBitFields : kRgb);
    Put32(header, static_cast<uint32_t>(pixelBytes));
    Put32(header, 2835);  // 72 dots per inch
    Put32(header, 2835);
    Put32(header, indexed ? 256 : 0);
    Put32(header, 0);
    // The rest of the version 4 header: 16 bytes of masks, 4 of colour space and 48 of zeros add
    // 68 to the 40 already written, giving the declared 108.
    if (outChannels == 4) {
        for (uint32_t mask : {kRedMask, kGreenMask, kBlueMask, kAlphaMask}) Put32(header, mask);
        Put32(header, 0x73524742);  // 'sRGB'
        header.resize(header.size() + 48, 0);  // end points and gamma, unused for sRGB
    }
    // Entry i is the grey i, with the reserved byte 0: 128 is stored as 80 80 80 00. Each sample
    // is thus its own index, and rows can be copied unchanged.
    for (uint32_t i = 0; indexed && i < 256; ++i) Put32(header, i * 0x010101);

    FILE* out = file.Stream();
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    // Zeroed once and reused; the loops below write only pixel bytes, so the padding at the end
    // stays zero.
    std::vector<uint8_t> row(rowBytes, 0), scratch;
    // The test comes before the decrement, so the unsigned counter ends cleanly: a height of 3
    // visits rows 2, 1 and 0.
    for (size_t line = source.Height(); ok && line-- > 0;) {
        const uint8_t* from = source.Row(line, scratch);
        if (outChannels == 1) {
            std::memcpy(row.data(), from, source.Width());
        } else {
            const unsigned in = source.Channels();
            for (size_t x = 0; x < source.Width(); ++x) {
                uint8_t* to = row.data() + x * outChannels;
                const uint8_t* pixel = from + x * in;
                // A grey source repeats its one sample in all three places; otherwise red-first
                // pixels are turned into blue-first ones.
                to[0] = pixel[in == 1 ? 0 : 2];
                to[1] = pixel[in == 1 ? 0 : 1];
                to[2] = pixel[0];
                if (outChannels == 4) to[3] = pixel[3];
            }
        }
        ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    // The loop stops at the first short write, so errno is still that write's when WriteFailed
    // reads it. Buffered data may fail later, which Commit reports.
    if (!ok) file.WriteFailed();
}

// Checks headers, palette and pixel length before the image is allocated, then expands the rows
// into a top-down image.
ImagePtr ReadBmp(const EncodedBytes& file, const DecodeLimits& limits) {
    const uint8_t* data = file.data;
    // The 18 bytes required here cover the two fields read next, and keep the subtraction in the
    // header size test from wrapping.
    if (file.size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') Invalid(file, "no BMP signature");
    const uint32_t offset = Get32(data + 10), headerSize = Get32(data + 14);
    if (headerSize < kInfoHeaderSize || headerSize > file.size - kFileHeaderSize)
        Invalid(file, "unsupported or truncated header (only Windows bitmap headers of 40 bytes or more are read)");
    const uint8_t* info = data + kFileHeaderSize;
    const auto width = static_cast<int32_t>(Get32(info + 4));
    const auto signedHeight = static_cast<int32_t>(Get32(info + 8));
    const uint32_t bits = Get16(info + 14), compression = Get32(info + 16);
    uint32_t colours = Get32(info + 32);
    // INT32_MIN is refused because it has no positive counterpart to negate to. A height of -480
    // means 480 rows stored top-down.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) Invalid(file, "bad dimensions");
    const bool topDown = signedHeight < 0;
    const uint32_t height = static_cast<uint32_t>(topDown ? -signedHeight : signedHeight);

    uint32_t masks[4] = {kRedMask, kGreenMask, kBlueMask, 0};
    if (compression == kBitFields || compression == kAlphaBitFields) {
        // A header of 56 bytes or more has room for a fourth mask. With three, the alpha mask
        // stays 0 and the image is read without alpha.
        const size_t maskCount = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
        // Masks follow a 40-byte header, or sit inside a longer one.
        if (kFileHeaderSize + kInfoHeaderSize + 4 * maskCount > file.size) Invalid(file, "truncated colour masks");
        for (size_t i = 0; i < maskCount; ++i) masks[i] = Get32(info + kInfoHeaderSize + 4 * i);
        if (bits != 32 || masks[0] != kRedMask || masks[1] != kGreenMask || masks[2] != kBlueMask ||
            (masks[3] != 0 && masks[3] != kAlphaMask))
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source
                                                            << "' uses BMP colour masks other than 8-bit BGR(A); they are not supported");
    } else if (compression != kRgb) {
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' is a compressed BMP (method " << compression
                                                        << "); only uncompressed bitmaps are supported");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' has " << bits
                                                        << " bits per pixel; 1, 4, 8, 24 and 32 are supported");
    // The palette: up to 2^bits entries of blue, green, red, reserved.
    const bool indexed = bits <= 8;
    std::vector<uint8_t> palette;
    bool grey = true;
    if (indexed) {
        // Zero means a full palette, and a larger count is cut to one: at 4 bits, both 0 and 300
        // become 16.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const uint64_t paletteStart = uint64_t(kFileHeaderSize) + headerSize;
        if (paletteStart + uint64_t(colours) * 4 > file.size) Invalid(file, "truncated palette");
        palette.assign(data + paletteStart, data + paletteStart + colours * 4);
        palette.resize(size_t(1u << bits) * 4, 0);  // indices past the palette read black
        // Equal blue, green and red in every entry makes the image grey. The black entries added
        // above pass this test, so a short grey palette stays grey.
        for (size_t i = 0; i < palette.size(); i += 4)
            grey = grey && palette[i] == palette[i + 1] && palette[i + 1] == palette[i + 2];
    }
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits and take 32 bytes.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    // Dividing the available bytes avoids an overflowing product, and rowBytes is at least 4 as
    // the width is positive. The last row must have its padding too.
    if (offset > file.size || (file.size - offset) / rowBytes < height) Invalid(file, "the pixel data is truncated");
    // A 32-bit file without an alpha mask becomes RGB8 and its fourth bytes are ignored.
    const bool alpha = bits == 32 && masks[3] == kAlphaMask;
    const PixelFormatEnums format = indexed && grey ? PixelFormat_Mono8 : alpha ? PixelFormat_RGBa8 : PixelFormat_RGB8;
    DecodedImage image(file.source, static_cast<uint64_t>(width), height, format, limits);
    const unsigned outChannels = format == PixelFormat_Mono8 ? 1 : alpha ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y) {
        // In a bottom-up file of 3 rows, image row 0 comes from file row 2.
        const uint8_t* from = data + offset + rowBytes * (topDown ? y : height - 1 - y);
        uint8_t* to = image.Row(y);
        for (int32_t x = 0; x < width; ++x, to += outChannels) {
            if (indexed) {
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0; at 1 bit, pixel 10 is in byte 1, shifted by 5.
                const unsigned perByte = 8 / bits, shift = 8 - bits * (1 + unsigned(x) % perByte);
                const unsigned index = (from[unsigned(x) / perByte] >> shift) & ((1u << bits) - 1);
                const uint8_t* entry = palette.data() + index * 4;
                // Palette entries are blue first, so red is byte 2. In a grey palette the three
                // are equal and this one is the sample.
                to[0] = entry[2];
                if (outChannels == 3) {
                    to[1] = entry[1];
                    to[2] = entry[0];
                }
            } else {
                const uint8_t* pixel = from + size_t(x) * (bits / 8);
                to[0] = pixel[2];
                to[1] = pixel[1];
                to[2] = pixel[0];
                if (alpha) to[3] = pixel[3];
            }
        }
    }
    return image.Take();
}

}  // namespace Corvane::detail
