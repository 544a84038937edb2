#include "acquisition/PixelLayout.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "acquisition/RowKernels.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

using CfaTable = std::array<std::array<uint8_t, 2>, 2>;
constexpr CfaTable kRG{{{0, 1}, {1, 2}}}, kGR{{{1, 0}, {2, 1}}}, kGB{{{1, 2}, {0, 1}}}, kBG{{{2, 1}, {1, 0}}};

PixelLayout Mono(PixelFormatEnums f, SampleStorage storage, unsigned bits) {
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Mono;
    l.storage = storage;
    l.sampleBits = bits;
    switch (storage) {
    case SampleStorage::Unpacked8: l.bitsPerPixel = 8, l.pixelsPerGroup = 1; break;
    case SampleStorage::Unpacked16: l.bitsPerPixel = 16, l.pixelsPerGroup = 1; break;
    case SampleStorage::LsbPacked: l.bitsPerPixel = bits, l.pixelsPerGroup = bits == 10 ? 4 : 2; break;
    case SampleStorage::GigEPacked: l.bitsPerPixel = 12, l.pixelsPerGroup = 2; break;
    }
    return l;
}

PixelLayout Bayer(PixelFormatEnums f, SampleStorage storage, unsigned bits, const CfaTable& cfa) {
    PixelLayout l = Mono(f, storage, bits);
    l.kind = PixelKind::Bayer;
    l.cfa = cfa;
    l.pixelsPerGroup = std::max(l.pixelsPerGroup, 2u);
    return l;
}

PixelLayout Rgb(PixelFormatEnums f, std::array<uint8_t, 4> order, unsigned stored) {
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Rgb;
    l.storage = SampleStorage::Unpacked8;
    l.sampleBits = 8;
    l.bitsPerPixel = 8 * stored;
    l.pixelsPerGroup = 1;
    l.channelOrder = order;
    l.channelsStored = stored;
    return l;
}

PixelLayout Yuv(PixelFormatEnums f, YuvOrder order) {
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Yuv;
    l.storage = SampleStorage::Unpacked8;
    l.sampleBits = 8;
    const bool subsampled = order == YuvOrder::YUYV || order == YuvOrder::UYVY;
    l.bitsPerPixel = subsampled ? 16 : 24;
    l.pixelsPerGroup = subsampled ? 2 : 1;
    l.yuv = order;
    return l;
}

#define CORVANE_BAYER_SET(Order, table)                                                  \
    Bayer(PixelFormat_Bayer##Order##8, SampleStorage::Unpacked8, 8, table),              \
        Bayer(PixelFormat_Bayer##Order##10, SampleStorage::Unpacked16, 10, table),       \
        Bayer(PixelFormat_Bayer##Order##12, SampleStorage::Unpacked16, 12, table),       \
        Bayer(PixelFormat_Bayer##Order##16, SampleStorage::Unpacked16, 16, table),       \
        Bayer(PixelFormat_Bayer##Order##10p, SampleStorage::LsbPacked, 10, table),       \
        Bayer(PixelFormat_Bayer##Order##12p, SampleStorage::LsbPacked, 12, table),       \
        Bayer(PixelFormat_Bayer##Order##10Packed, SampleStorage::GigEPacked, 10, table), \
        Bayer(PixelFormat_Bayer##Order##12Packed, SampleStorage::GigEPacked, 12, table)

const std::vector<PixelLayout>& Layouts() {
    static const std::vector<PixelLayout> layouts{
        Mono(PixelFormat_Mono8, SampleStorage::Unpacked8, 8),
        Mono(PixelFormat_Mono10, SampleStorage::Unpacked16, 10),
        Mono(PixelFormat_Mono12, SampleStorage::Unpacked16, 12),
        Mono(PixelFormat_Mono14, SampleStorage::Unpacked16, 14),
        Mono(PixelFormat_Mono16, SampleStorage::Unpacked16, 16),
        Mono(PixelFormat_Mono10p, SampleStorage::LsbPacked, 10),
        Mono(PixelFormat_Mono12p, SampleStorage::LsbPacked, 12),
        Mono(PixelFormat_Mono10Packed, SampleStorage::GigEPacked, 10),
        Mono(PixelFormat_Mono12Packed, SampleStorage::GigEPacked, 12),
        // Polarised sensors: raw samples, one a pixel, as the polarised scene renders them.
        Mono(PixelFormat_Polarized8, SampleStorage::Unpacked8, 8),
        Mono(PixelFormat_Polarized16, SampleStorage::Unpacked16, 16),
        Mono(PixelFormat_BayerRGPolarized8, SampleStorage::Unpacked8, 8),
        Mono(PixelFormat_BayerRGPolarized16, SampleStorage::Unpacked16, 16),
        CORVANE_BAYER_SET(RG, kRG),
        CORVANE_BAYER_SET(GR, kGR),
        CORVANE_BAYER_SET(GB, kGB),
        CORVANE_BAYER_SET(BG, kBG),
        Rgb(PixelFormat_RGB8, {0, 1, 2, 0}, 3),
        Rgb(PixelFormat_RGB8Packed, {0, 1, 2, 0}, 3),
        Rgb(PixelFormat_BGR8, {2, 1, 0, 0}, 3),
        Rgb(PixelFormat_RGBa8, {0, 1, 2, 3}, 4),
        Rgb(PixelFormat_BGRa8, {2, 1, 0, 3}, 4),
        Yuv(PixelFormat_YUV422_8, YuvOrder::YUYV),
        Yuv(PixelFormat_YCbCr422_8, YuvOrder::YUYV),
        Yuv(PixelFormat_YUV422_8_UYVY, YuvOrder::UYVY),
        Yuv(PixelFormat_YCbCr422_8_CbYCrY, YuvOrder::UYVY),
        Yuv(PixelFormat_YUV422Packed, YuvOrder::UYVY),
        Yuv(PixelFormat_YUV8_UYV, YuvOrder::UYV),
        Yuv(PixelFormat_YCbCr8_CbYCr, YuvOrder::UYV),
        Yuv(PixelFormat_YUV444Packed, YuvOrder::UYV),
        Yuv(PixelFormat_YCbCr8, YuvOrder::YUV),
    };
    return layouts;
}
#undef CORVANE_BAYER_SET

const PixelLayout* Find(PixelFormatEnums format) {
    // Indexed once: formats are looked up for every acquisition and every validation.
    static const std::vector<const PixelLayout*> byFormat = [] {
        std::vector<const PixelLayout*> table(NUM_PIXELFORMAT + 1, nullptr);
        for (const PixelLayout& l : Layouts()) table[l.format] = &l;
        return table;
    }();
    if (format < 0 || format >= NUM_PIXELFORMAT) return nullptr;
    return byFormat[format];
}

inline uint16_t Scale(uint16_t v, unsigned shift) { return uint16_t(v >> shift); }

void PackSamples(const PixelLayout& l, const uint16_t* s, size_t n, uint8_t* out) {
    const unsigned shift = 16 - l.sampleBits;
    switch (l.storage) {
    case SampleStorage::Unpacked8:
        kernels::HighBytes(s, out, n);
        break;
    case SampleStorage::Unpacked16:
        kernels::LittleEndianWords(s, shift, out, n);
        break;
    case SampleStorage::LsbPacked:
        // Whole groups only (RowFits), so every group ends on a byte boundary.
        if (l.sampleBits == 10) {
            for (size_t x = 0; x < n; x += 4, out += 5) {
                const uint64_t w = uint64_t(Scale(s[x], shift)) | uint64_t(Scale(s[x + 1], shift)) << 10 |
                                   uint64_t(Scale(s[x + 2], shift)) << 20 | uint64_t(Scale(s[x + 3], shift)) << 30;
                for (int b = 0; b < 5; ++b) out[b] = uint8_t(w >> (8 * b));
            }
        } else {
            for (size_t x = 0; x < n; x += 2, out += 3) {
                const uint32_t w = uint32_t(Scale(s[x], shift)) | uint32_t(Scale(s[x + 1], shift)) << 12;
                out[0] = uint8_t(w), out[1] = uint8_t(w >> 8), out[2] = uint8_t(w >> 16);
            }
        }
        break;
    case SampleStorage::GigEPacked:
        // High bits of each sample in its own byte, the low bits of both share the middle one.
        for (size_t x = 0; x < n; x += 2, out += 3) {
            const uint16_t a = Scale(s[x], shift), b = Scale(s[x + 1], shift);
            const unsigned low = l.sampleBits - 8, mask = (1u << low) - 1;
            out[0] = uint8_t(a >> low);
            out[1] = uint8_t((a & mask) | ((b & mask) << 4));
            out[2] = uint8_t(b >> low);
        }
        break;
    }
}

void PackYuv(const PixelLayout& l, const uint16_t* const c[3], size_t n, uint8_t* scratch, uint8_t* out) {
    uint8_t *y = scratch, *cb = scratch + n, *cr = scratch + 2 * n;
    kernels::RgbToYCbCr(c[0], c[1], c[2], y, cb, cr, n);
    switch (l.yuv) {
    case YuvOrder::YUYV:
    case YuvOrder::UYVY:
        for (size_t x = 0; x < n; x += 2, out += 4) {
            // Both pixels of a pair share the mean of their chroma.
            const uint8_t u = uint8_t((cb[x] + cb[x + 1] + 1) / 2), v = uint8_t((cr[x] + cr[x + 1] + 1) / 2);
            if (l.yuv == YuvOrder::YUYV)
                out[0] = y[x], out[1] = u, out[2] = y[x + 1], out[3] = v;
            else
                out[0] = u, out[1] = y[x], out[2] = v, out[3] = y[x + 1];
        }
        break;
    case YuvOrder::UYV:
        for (size_t x = 0; x < n; ++x, out += 3) out[0] = cb[x], out[1] = y[x], out[2] = cr[x];
        break;
    case YuvOrder::YUV:
        for (size_t x = 0; x < n; ++x, out += 3) out[0] = y[x], out[1] = cb[x], out[2] = cr[x];
        break;
    }
}

}  // namespace

YCbCr ToYCbCr(unsigned r, unsigned g, unsigned b) {
    const uint16_t r16 = uint16_t(std::min(r, 255u) << 8), g16 = uint16_t(std::min(g, 255u) << 8),
                   b16 = uint16_t(std::min(b, 255u) << 8);
    YCbCr v{};
    kernels::RgbToYCbCr(&r16, &g16, &b16, &v.y, &v.cb, &v.cr, 1);
    return v;
}

bool IsSupported(PixelFormatEnums format) { return Find(format) != nullptr; }

const PixelLayout& LayoutOf(PixelFormatEnums format) {
    if (const PixelLayout* l = Find(format)) return *l;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                  "Pixel format " << PixelFormatName(format) << " is not produced by the virtual camera");
}

std::string PixelFormatName(PixelFormatEnums format) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> table(NUM_PIXELFORMAT);
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) \
    if constexpr (std::is_same_v<EnumType, PixelFormatEnums>) table[Member] = Symbolic;
#include "Corvane/CameraEnumEntries.inc"
        return table;
    }();
    if (format >= 0 && format < NUM_PIXELFORMAT && !names[format].empty()) return names[format];
    std::string number = std::to_string(int(format));
    return number.insert(0, 1, '#');
}

void PackRow(const PixelLayout& l, const uint16_t* const c[3], size_t width, size_t row, uint16_t* scratch,
             uint8_t* out) {
    switch (l.kind) {
    case PixelKind::Mono:
        PackSamples(l, c[0], width, out);
        break;
    case PixelKind::Bayer: {
        const auto& phase = l.cfa[row & 1];
        const uint16_t* even = c[phase[0]];
        const uint16_t* odd = c[phase[1]];
        for (size_t x = 0; x < width; x += 2) {
            scratch[x] = even[x];
            scratch[x + 1] = odd[x + 1];
        }
        PackSamples(l, scratch, width, out);
        break;
    }
    case PixelKind::Rgb: {
        const uint16_t *first = c[l.channelOrder[0]], *second = c[l.channelOrder[1]], *third = c[l.channelOrder[2]];
        if (l.channelsStored == 3) {
            for (size_t x = 0; x < width; ++x, out += 3)
                out[0] = uint8_t(first[x] >> 8), out[1] = uint8_t(second[x] >> 8), out[2] = uint8_t(third[x] >> 8);
        } else {
            for (size_t x = 0; x < width; ++x, out += 4)
                out[0] = uint8_t(first[x] >> 8), out[1] = uint8_t(second[x] >> 8), out[2] = uint8_t(third[x] >> 8),
                out[3] = 255;
        }
        break;
    }
    case PixelKind::Yuv:
        PackYuv(l, c, width, reinterpret_cast<uint8_t*>(scratch), out);
        break;
    }
}

}  // namespace Corvane::detail
