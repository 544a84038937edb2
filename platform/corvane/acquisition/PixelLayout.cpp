/*
 * Describes each producible pixel format in a table and turns rows of 16-bit samples into that
 * format's bytes. Raw, Rgb and Yuv build the entries, Layouts keeps them in a static list, and
 * Find indexes them by enum value for LayoutOf and IsSupported. PackRow then chooses by kind: mono
 * and Bayer rows end in PackSamples, which chooses by storage, while colour rows are written
 * directly or through PackYuv. The packers do not check the width, so callers must first make sure
 * with RowFits that a row holds whole groups.
 */
#include "acquisition/PixelLayout.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "acquisition/RowKernels.h"
#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::detail {
namespace {

using CfaTable = std::array<std::array<uint8_t, 2>, 2>;
// kRG has R G on even rows and G B on odd ones; kGR is that tile shifted by a column, kGB by a
// row, kBG by both.
constexpr CfaTable kRG{{{0, 1}, {1, 2}}}, kGR{{{1, 0}, {2, 1}}}, kGB{{{1, 2}, {0, 1}}}, kBG{{{2, 1}, {1, 0}}};

// Storage, sample size and colour filter come from the image code's table of pixel formats
// (images/PixelFormats.inc); the camera adds only which formats it produces and, for the
// full-colour ones, the order of the stored channels.
unsigned SampleBits(PixelFormatIntType type) {
    switch (type) {
    case IntType_UINT10: case IntType_UINT10p: case IntType_UINT10P: return 10;
    case IntType_UINT12: case IntType_UINT12p: case IntType_UINT12P: return 12;
    case IntType_UINT14: return 14;
    case IntType_UINT16: return 16;
    // A type not listed counts as 8-bit, so a deeper one needs its own case or PackSamples would
    // shift its samples by the wrong amount.
    default: return 8;
    }
}

// One sample a pixel: mono, polarised (raw samples, as the polarised scene renders them) or
// behind a Bayer filter.
PixelLayout Raw(PixelFormatEnums f) {
    const PixelFormatInfo& info = PixelFormatInfoOf(f);
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Mono;
    l.sampleBits = SampleBits(info.intType);
    l.bitsPerPixel = info.bitsPerPixel;
    switch (info.packing) {
    case PixelPacking::LsbPacked:
        // A group is the fewest samples that end on a byte boundary: 4 x 10 bits fill 5 bytes, 2 x
        // 12 bits fill 3.
        l.storage = SampleStorage::LsbPacked, l.pixelsPerGroup = l.sampleBits == 10 ? 4 : 2;
        break;
    case PixelPacking::GigEPacked: l.storage = SampleStorage::GigEPacked, l.pixelsPerGroup = 2; break;
    default:
        l.storage = info.bitsPerPixel == 8 ? SampleStorage::Unpacked8 : SampleStorage::Unpacked16;
        l.pixelsPerGroup = 1;
        break;
    }
    const CfaTable* cfa = nullptr;
    switch (info.colorFilter) {
    case ColorFilter::BayerRG: cfa = &kRG; break;
    case ColorFilter::BayerGR: cfa = &kGR; break;
    case ColorFilter::BayerGB: cfa = &kGB; break;
    case ColorFilter::BayerBG: cfa = &kBG; break;
    default: break;
    }
    if (cfa) {
        l.kind = PixelKind::Bayer;
        l.cfa = *cfa;
        // PackRow fills Bayer rows two pixels at a time, so even the unpacked formats need an even
        // width; the maximum keeps the group of 4 of 10-bit LSB packing.
        l.pixelsPerGroup = std::max(l.pixelsPerGroup, 2u);
    }
    return l;
}

// 8-bit channels; `order` names the source channel of each stored byte (alpha stored as 255).
PixelLayout Rgb(PixelFormatEnums f, std::array<uint8_t, 4> order) {
    const PixelFormatInfo& info = PixelFormatInfoOf(f);
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Rgb;
    l.storage = SampleStorage::Unpacked8;
    l.sampleBits = 8;
    l.bitsPerPixel = info.bitsPerPixel;
    l.pixelsPerGroup = 1;
    // PackRow reads only the first three entries; the fourth byte, when stored, is 255 whatever
    // the last entry says.
    l.channelOrder = order;
    l.channelsStored = info.channels;
    return l;
}

PixelLayout Yuv(PixelFormatEnums f, YuvOrder order) {
    const PixelFormatInfo& info = PixelFormatInfoOf(f);
    PixelLayout l{};
    l.format = f;
    l.kind = PixelKind::Yuv;
    l.storage = SampleStorage::Unpacked8;
    l.sampleBits = 8;
    l.bitsPerPixel = info.bitsPerPixel;
    // Chroma shared by a pair of pixels: a row holds whole pairs.
    l.pixelsPerGroup = order == YuvOrder::YUYV || order == YuvOrder::UYVY ? 2 : 1;
    l.yuv = order;
    return l;
}

#define CORVANE_BAYER_SET(Order)                                                                              \
    Raw(PixelFormat_Bayer##Order##8), Raw(PixelFormat_Bayer##Order##10), Raw(PixelFormat_Bayer##Order##12),   \
        Raw(PixelFormat_Bayer##Order##16), Raw(PixelFormat_Bayer##Order##10p), Raw(PixelFormat_Bayer##Order##12p), \
        Raw(PixelFormat_Bayer##Order##10Packed), Raw(PixelFormat_Bayer##Order##12Packed)

// The formats the virtual camera produces.
const std::vector<PixelLayout>& Layouts() {
    // Built on the first call and never changed afterwards, so the pointers Find keeps and the
    // references LayoutOf hands out stay valid. A format left out here is unsupported everywhere,
    // since both lookups go through this list.
    static const std::vector<PixelLayout> layouts{
        Raw(PixelFormat_Mono8),
        Raw(PixelFormat_Mono10),
        Raw(PixelFormat_Mono12),
        Raw(PixelFormat_Mono14),
        Raw(PixelFormat_Mono16),
        Raw(PixelFormat_Mono10p),
        Raw(PixelFormat_Mono12p),
        Raw(PixelFormat_Mono10Packed),
        Raw(PixelFormat_Mono12Packed),
        Raw(PixelFormat_Polarized8),
        Raw(PixelFormat_Polarized16),
        Raw(PixelFormat_BayerRGPolarized8),
        Raw(PixelFormat_BayerRGPolarized16),
        CORVANE_BAYER_SET(RG),
        CORVANE_BAYER_SET(GR),
        CORVANE_BAYER_SET(GB),
        CORVANE_BAYER_SET(BG),
        Rgb(PixelFormat_RGB8, {0, 1, 2, 0}),
        Rgb(PixelFormat_RGB8Packed, {0, 1, 2, 0}),
        Rgb(PixelFormat_BGR8, {2, 1, 0, 0}),
        Rgb(PixelFormat_RGBa8, {0, 1, 2, 3}),
        Rgb(PixelFormat_BGRa8, {2, 1, 0, 3}),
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
        // Formats without a layout keep their nullptr, which is how IsSupported and LayoutOf
        // recognise them.
        for (const PixelLayout& l : Layouts()) table[l.format] = &l;
        return table;
    }();
    // Checked before indexing, because a negative value or one past the enum's end would read
    // outside the table.
    if (format < 0 || format >= NUM_PIXELFORMAT) return nullptr;
    return byFormat[format];
}

// Drops the low bits without rounding, so the result cannot outgrow its field: 65535 >> 6 is 1023,
// the largest 10-bit value, where rounding up would give 1024.
inline uint16_t Scale(uint16_t v, unsigned shift) { return uint16_t(v >> shift); }

// For the packed storages n must be a multiple of the layout's group, as the loops read one to
// three samples ahead and write whole groups.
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
            // The first sample takes the lowest bits and the lowest byte goes out first: scaled
            // samples 1023, 0, 0, 1 become FF 03 00 40 00. The word is 64-bit because a group
            // needs 40 bits.
            for (size_t x = 0; x < n; x += 4, out += 5) {
                const uint64_t w = uint64_t(Scale(s[x], shift)) | uint64_t(Scale(s[x + 1], shift)) << 10 |
                                   uint64_t(Scale(s[x + 2], shift)) << 20 | uint64_t(Scale(s[x + 3], shift)) << 30;
                for (int b = 0; b < 5; ++b) out[b] = uint8_t(w >> (8 * b));
            }
        } else {
            // Scaled samples 0xABC and 0x123 combine to 0x123ABC and are stored as BC 3A 12.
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
            // At 12 bits low is 4, so 0xABC and 0x123 become AB 3C 12. At 10 bits low is 2, yet
            // the second sample's low bits still start at bit 4, which leaves bits 2, 3, 6 and 7
            // of the middle byte zero.
            const unsigned low = l.sampleBits - 8, mask = (1u << low) - 1;
            out[0] = uint8_t(a >> low);
            out[1] = uint8_t((a & mask) | ((b & mask) << 4));
            out[2] = uint8_t(b >> low);
        }
        break;
    }
}

void PackYuv(const PixelLayout& l, const uint16_t* const c[3], size_t n, uint8_t* scratch, uint8_t* out) {
    // Three planes of n bytes lie end to end in scratch, which fits because PackRow's callers
    // provide 2 x n words, that is 4 x n bytes.
    uint8_t *y = scratch, *cb = scratch + n, *cr = scratch + 2 * n;
    kernels::RgbToYCbCr(c[0], c[1], c[2], y, cb, cr, n);
    switch (l.yuv) {
    case YuvOrder::YUYV:
    case YuvOrder::UYVY:
        // The + 1 rounds a half up: chroma 100 and 101 give 101. The sums are computed as int, so
        // two values of 255 do not wrap. Reading x + 1 relies on an even n, which the group of 2
        // set in Yuv stands for.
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
    // Each value becomes the high byte of a one-pixel row, so a single colour goes through the
    // same kernel as PackYuv. The clamp comes before the shift because 256 << 8 no longer fits 16
    // bits and would turn into 0.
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
    // Filled once from the shared list of enum entries. The type test lets only pixel formats
    // write, since an entry of another enum with the same number would overwrite a name.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> table(NUM_PIXELFORMAT);
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) \
    if constexpr (std::is_same_v<EnumType, PixelFormatEnums>) table[Member] = Symbolic;
#include "Corvane/CameraEnumEntries.inc"
        return table;
    }();
    if (format >= 0 && format < NUM_PIXELFORMAT && !names[format].empty()) return names[format];
    // A value out of range or without an entry still gets printable text for error messages: -1
    // becomes #-1.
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
        // The row's parity picks the pair of channels and the column's parity picks one of them:
        // with kRG, row 1 takes G at even columns and B at odd ones. Each sample is read at its
        // own column, without interpolation, and the mosaic is gathered in scratch so that
        // PackSamples can store it like a mono row.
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
        // The high byte of each sample is stored, cut and not rounded: 0x12FF gives 0x12.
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
        // PackYuv needs bytes, and byte access to the word buffer is allowed by the aliasing
        // rules.
        PackYuv(l, c, width, reinterpret_cast<uint8_t*>(scratch), out);
        break;
    }
}

}  // namespace Corvane::detail
