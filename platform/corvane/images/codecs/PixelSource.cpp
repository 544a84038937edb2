/*
 * Turns an image into rows that the file writers can read without further checks. The constructor
 * takes a view of the image, refuses empty or compressed ones, matches the pixel format against
 * what the file format can hold, and proves that the last row ends inside the image's memory. Only
 * then does it keep the pointer, together with a share in the memory. Row later hands out these
 * rows directly, or a reordered copy when the image is stored as BGR.
 */
#include "images/codecs/PixelSource.h"

#include <cstring>

#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::detail {

namespace {

enum class Order { Grey, Rgb, Bgr };

// The interleaved, unsigned, byte-aligned layouts a file can take as they are.
bool Describe(PixelFormatEnums format, Order& order) {
    switch (format) {
        case PixelFormat_Mono8: case PixelFormat_Mono10: case PixelFormat_Mono12: case PixelFormat_Mono14:
        case PixelFormat_Mono16:
            order = Order::Grey;
            return true;
        case PixelFormat_RGB8: case PixelFormat_RGB10: case PixelFormat_RGB12: case PixelFormat_RGB14:
        case PixelFormat_RGB16: case PixelFormat_RGBa8: case PixelFormat_RGBa10: case PixelFormat_RGBa12:
        case PixelFormat_RGBa14: case PixelFormat_RGBa16:
            order = Order::Rgb;
            return true;
        case PixelFormat_BGR8: case PixelFormat_BGR10: case PixelFormat_BGR12: case PixelFormat_BGR14:
        case PixelFormat_BGR16: case PixelFormat_BGRa8: case PixelFormat_BGRa10: case PixelFormat_BGRa12:
        case PixelFormat_BGRa14: case PixelFormat_BGRa16:
            order = Order::Bgr;
            return true;
        // Packed, Bayer and other layouts end here. `order` is left untouched, so it means
        // something only when the result is true.
        default:
            return false;
    }
}

unsigned SignificantBitsOf(PixelFormatIntType type) {
    switch (type) {
        case IntType_UINT10: return 10;
        case IntType_UINT12: return 12;
        case IntType_UINT14: return 14;
        case IntType_UINT16: return 16;
        // Other types get 8 as well. For a format that Describe does not list the number has no
        // effect, because the constructor refuses it anyway.
        default: return 8;
    }
}

}  // namespace

PixelSource::PixelSource(const IImage& image, const FileCapabilities& can) {
    const PixelView view = image.ViewPixels();
    const auto& info = PixelFormatInfoOf(view.pixelFormat);
    if (view.pixelFormat == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image is empty: there is nothing to save");
    if (view.encoded)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image holds a compressed " << info.name
                                                    << " payload; " << can.formatName
                                                    << " files take decoded pixels (save it as RAW instead)");
    Order order = Order::Grey;
    // Mono1p is missing from Describe's list and gets in only through a file format that sets
    // `bilevel`.
    const bool bilevel = view.pixelFormat == PixelFormat_Mono1p && can.bilevel;
    const bool known = Describe(view.pixelFormat, order) || bilevel;
    m_channels = info.channels;
    m_significantBits = bilevel ? 1 : SignificantBitsOf(info.intType);
    // Anything above 8 significant bits is stored in 16-bit words: Mono12 gives 12 significant
    // bits and 16 bits a sample, so a format without sixteenBit refuses it.
    m_bitsPerSample = bilevel ? 1 : m_significantBits > 8 ? 16 : 8;
    const bool held = known && ((m_channels == 1 && can.grey) || (m_channels == 3 && can.rgb) ||
                                (m_channels == 4 && can.rgba)) &&
                      (m_bitsPerSample == 8 || can.sixteenBit);
    if (!held) {
        // The colour filter is tested first, because a packed Bayer image would still not fit
        // after unpacking.
        const char* hint = info.colorFilter != ColorFilter::None ? "; convert it (for example to RGB8 or Mono8) first"
                           : info.packing != PixelPacking::Unpacked ? "; convert it to an unpacked format first"
                                                                    : "; convert it first";
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                      can.formatName << " files cannot hold " << info.name << " images" << hint);
    }
    m_swapRedBlue = order == Order::Bgr;
    m_width = view.width;
    m_height = view.height;
    m_stride = view.stride;
    if (m_width == 0 || m_height == 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image is " << m_width << " x " << m_height
                                                     << ": there are no pixels to save");
    // Every row we will read must lie inside the memory the image holds.
    const size_t rowBytes = RowBytes();
    // The order matters: rowBytes is above zero here, so the stride test rules out a division by
    // zero. Dividing avoids an overflow in stride times height. The last row needs no padding: 100
    // x 4 Mono8 with stride 128 needs 3 * 128 + 100 = 484 bytes, and 483 is refused.
    if (view.data == nullptr || m_stride < rowBytes || view.imageSize / m_stride < m_height - 1 ||
        view.imageSize - m_stride * (m_height - 1) < rowBytes)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The image's memory holds " << view.imageSize << " bytes, fewer than its "
                                                  << m_width << " x " << m_height << " " << info.name
                                                  << " pixels need; nothing was saved");
    m_memory = view.memory;
    m_data = view.data;
}

// `y` must be below Height(); it is not checked. The result points into the image or into
// `scratch`, and in the second case lasts until `scratch` is next changed.
const uint8_t* PixelSource::Row(size_t y, std::vector<uint8_t>& scratch) const {
    const uint8_t* row = m_data + y * m_stride;
    if (!m_swapRedBlue) return row;
    scratch.resize(RowBytes());
    const size_t sample = m_bitsPerSample / 8, pixel = sample * m_channels;
    // Copies the whole row, which settles green and alpha. The loop then takes red and blue from
    // the untouched original, so neither is overwritten before it is read. For BGRa16 (sample 2,
    // pixel 8), bytes 4-5 go to 0-1 and bytes 0-1 to 4-5.
    std::memcpy(scratch.data(), row, scratch.size());
    for (size_t x = 0; x < m_width; ++x) {
        uint8_t* p = scratch.data() + x * pixel;
        std::memcpy(p, row + x * pixel + 2 * sample, sample);
        std::memcpy(p + 2 * sample, row + x * pixel, sample);
    }
    return scratch.data();
}

}  // namespace Corvane::detail
