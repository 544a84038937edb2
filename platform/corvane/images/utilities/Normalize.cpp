// ImageUtility::CreateNormalized: a linear map of the source's sample range onto the
// destination's, through a table for integer sources (one entry a possible sample value).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Corvane/ImageUtilityDefs.h"
#include "core/Throw.h"
#include "images/convert/SampleKernels.h"
#include "images/utilities/UtilitySupport.h"

namespace Corvane {

namespace {

using namespace detail::utilities;
using detail::convert::Storage;

// A closed range of sample values. ImageSpan starts with min at plus infinity and max at minus
// infinity, so the first sample replaces both, and min > max afterwards means that no sample was
// seen.
struct Span {
    double min, max;
};

bool IsMonoDestination(PixelFormatEnums f) {
    return f == PixelFormat_Mono8 || f == PixelFormat_Mono10 || f == PixelFormat_Mono12 || f == PixelFormat_Mono14 ||
           f == PixelFormat_Mono16 || f == PixelFormat_Mono32f;
}

// Normalise writes sample i of a row from sample i of the source and never reorders or merges
// channels. A colour source therefore needs a destination with the same channel count and the same
// RGB or BGR order, in 8-bit bytes or 16-bit words. A source without the colour flag, mosaics
// included, can go to the listed Mono formats only.
bool Writable(const SampleFormat& source, PixelFormatEnums destination) {
    if (!source.colour) return IsMonoDestination(destination);
    const SampleFormat d = SamplesOf(destination);
    if (d.format == UNKNOWN_PIXELFORMAT || !d.colour || d.channels != source.channels) return false;
    if (!((d.storage == Storage::Bytes && d.bits == 8) || (d.storage == Storage::Words && d.bits == 16))) return false;
    return detail::convert::ClassifyFormat(destination).bgr == detail::convert::ClassifyFormat(source.format).bgr;
}

// Keeps the source's own format where it can be written. A signed 8-bit source falls back to
// Mono8, and a mosaic of 12-bit samples to Mono16. Normalised puts the choice through Writable
// again, which refuses the Mono fallback for a colour source.
PixelFormatEnums DefaultDestination(const SampleFormat& source) {
    if (Writable(source, source.format)) return source.format;
    return source.bits <= 8 ? PixelFormat_Mono8 : PixelFormat_Mono16;
}

// Integer samples as table indexes: unsigned values themselves, signed ones offset to start at 0.
void IndexRow(const PixelView& view, const SampleFormat& f, size_t y, uint16_t* out) {
    const uint8_t* row = view.data + y * view.stride;
    const size_t count = view.width * f.channels;
    if (f.storage == Storage::Bytes) {
        // Flipping the top bit turns two's complement into an offset that keeps the order of
        // values: -128 (0x80) becomes 0, 0 becomes 128 and 127 becomes 255. ValueOfIndex takes the
        // offset away again.
        const uint8_t flip = f.kind == SampleKind::Signed8 ? 0x80 : 0;
        for (size_t i = 0; i < count; ++i) out[i] = uint8_t(row[i] ^ flip);
    } else if (f.storage == Storage::Words) {
        std::memcpy(out, row, 2 * count);
        if (f.kind == SampleKind::Signed16) {
            for (size_t i = 0; i < count; ++i) out[i] ^= 0x8000;
        } else {
            // Clears the bits above the sample's depth, so that an index stays below the 1 << bits
            // entries of the table in Normalise. The shift is done in 32 bits because a depth of
            // 16 would not fit in 16: 65536 - 1 gives 0xFFFF.
            const uint16_t mask = static_cast<uint16_t>((uint32_t(1) << f.bits) - 1u);
            for (size_t i = 0; i < count; ++i) out[i] &= mask;
        }
    } else {
        detail::convert::UnpackRow(row, f.storage, f.bits, count, out);
    }
}

double ValueOfIndex(const SampleFormat& f, size_t index) {
    if (f.kind == SampleKind::Signed8) return double(index) - 128.0;
    if (f.kind == SampleKind::Signed16) return double(index) - 32768.0;
    return double(index);
}

// The smallest and largest sample of the image. A float image's NaN and infinite samples are
// skipped: an infinity would stretch the span until every finite sample maps to one end.
Span ImageSpan(const PixelView& view, const SampleFormat& f) {
    // Each band writes its own Span, so the workers need no lock. ForBands may use fewer bands
    // than this when the image has few rows; the spans left over keep their infinities and change
    // nothing when merged.
    const size_t bands = std::max(1u, Image::GetNumDecompressionThreads());
    std::vector<Span> found(bands, Span{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    const size_t count = view.width * f.channels;
    ForBands(view.height, count, bands, [&](size_t band, size_t begin, size_t end) {
        Span& s = found[band];
        if (f.kind == SampleKind::Float32) {
            std::vector<double> row(count);
            std::vector<uint16_t> scratch;
            for (size_t y = begin; y < end; ++y) {
                ReadRow(view, f, y, row.data(), scratch);
                for (double v : row)
                    if (std::isfinite(v)) s.min = std::min(s.min, v), s.max = std::max(s.max, v);
            }
            return;
        }
        // Integer samples are compared as indexes. ValueOfIndex rises with the index for signed
        // kinds too, so the smallest index is also the smallest value and only the two ends need
        // converting.
        uint16_t lo = 0xFFFF, hi = 0;
        if (f.storage == Storage::Bytes && f.kind == SampleKind::Unsigned) {
            uint8_t l = 0xFF, h = 0;
            for (size_t y = begin; y < end; ++y) {
                const uint8_t* row = view.data + y * view.stride;
                for (size_t i = 0; i < count; ++i) l = std::min(l, row[i]), h = std::max(h, row[i]);
            }
            lo = l, hi = h;
        } else {
            std::vector<uint16_t> row(count);
            for (size_t y = begin; y < end; ++y) {
                IndexRow(view, f, y, row.data());
                for (uint16_t v : row) lo = std::min(lo, v), hi = std::max(hi, v);
            }
        }
        // With no samples in a row, lo and hi still hold 65535 and 0, which would pass for real
        // values in the merge. The band's span is left empty instead.
        if (end > begin && count > 0) s = Span{ValueOfIndex(f, lo), ValueOfIndex(f, hi)};
    });
    Span all{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Span& s : found) all.min = std::min(all.min, s.min), all.max = std::max(all.max, s.max);
    // Also reached when a float image has no finite sample. If both ends come from the image, Map
    // sees a span of no width and returns the destination's minimum.
    if (all.min > all.max) all = Span{0.0, 0.0};  // no samples
    return all;
}

// Picks each end of the source range from the image's own samples or from the absolute limits the
// image reports. The scan of the pixels is skipped when both ends are absolute.
Span SourceSpan(const IImage& image, const PixelView& view, const SampleFormat& f, ImageUtility::SourceDataRange range) {
    if (range < ImageUtility::IMAGE_DATA_RANGE || range > ImageUtility::ABSOLUTE_MIN_IMAGE_MAX)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Source data range " << int(range) << " does not exist (0 to 3)");
    const Span absolute{image.GetDataAbsoluteMin(), image.GetDataAbsoluteMax()};
    if (range == ImageUtility::ABSOLUTE_DATA_RANGE) return absolute;
    const Span own = ImageSpan(view, f);
    if (range == ImageUtility::IMAGE_DATA_RANGE) return own;
    if (range == ImageUtility::IMAGE_MIN_ABSOLUTE_MAX) return Span{own.min, absolute.max};
    return Span{absolute.min, own.max};
}

// The documented map, in this order of operations.
inline double Map(double v, const Span& from, const Span& to) {
    // Written as a negation so that a NaN limit takes this branch as well as an empty or reversed
    // span. An image of one constant value would otherwise divide by zero.
    if (!(from.max > from.min) || std::isnan(v)) return to.min;
    // Samples outside the span go to its nearer end, including the infinities ImageSpan left out.
    // With from [10, 210] and to [0, 255], a sample of 60 gives 50 * 255 / 200 = 63.75, which
    // Stored rounds to 64, while 250 is held at 210 and gives 255.
    const double c = std::min(std::max(v, from.min), from.max);
    return to.min + (c - from.min) * (to.max - to.min) / (from.max - from.min);
}

// Float results are stored as computed. Integer results are rounded half up and then held to [0,
// full], so the cast cannot leave the type's range.
template <class T>
T Stored(double x, double full) {
    if constexpr (std::is_same_v<T, float>) return static_cast<float>(x);
    else return static_cast<T>(std::min(std::max(std::floor(x + 0.5), 0.0), full));
}

template <class T>
void Normalise(const PixelView& view, const SampleFormat& f, const Span& from, const Span& to, double full,
               const Result& result) {
    const size_t count = view.width * f.channels;
    // Float samples have too many possible values for a table, so each one goes through Map. The
    // row cost is weighted 8 a sample here against 2 for the table path, as ForBands uses it to
    // judge the work in a band.
    if (f.kind == SampleKind::Float32) {
        ForBands(view.height, count * 8, Image::GetNumDecompressionThreads(), [&](size_t, size_t begin, size_t end) {
            std::vector<double> row(count);
            std::vector<uint16_t> scratch;
            for (size_t y = begin; y < end; ++y) {
                ReadRow(view, f, y, row.data(), scratch);
                auto* out = reinterpret_cast<T*>(result.data + y * result.stride);
                for (size_t i = 0; i < count; ++i) {
                    const T v = Stored<T>(Map(row[i], from, to), full);
                    std::memcpy(out + i, &v, sizeof v);
                }
            }
        });
        return;
    }
    // One entry for each index IndexRow can produce: 4096 for 12-bit unsigned samples, 256 for
    // signed 8-bit and 65536 for signed 16-bit. SamplesOf accepts no integer depth above 16, which
    // bounds the table.
    const size_t entries = f.kind == SampleKind::Unsigned ? (size_t(1) << f.bits) : f.kind == SampleKind::Signed8 ? 256 : 65536;
    std::vector<T> table(entries);
    // The map and the rounding run once for each possible value. The table is complete before the
    // bands start, and the workers only read it.
    for (size_t i = 0; i < entries; ++i) table[i] = Stored<T>(Map(ValueOfIndex(f, i), from, to), full);
    const bool bytes = f.storage == Storage::Bytes && f.kind == SampleKind::Unsigned;
    ForBands(view.height, count * 2, Image::GetNumDecompressionThreads(), [&](size_t, size_t begin, size_t end) {
        // Each band has its own index buffer, since bands may run at the same time. Unsigned bytes
        // index the table directly and need none.
        std::vector<uint16_t> row(bytes ? 0 : count);
        for (size_t y = begin; y < end; ++y) {
            T* out = reinterpret_cast<T*>(result.data + y * result.stride);
            if (bytes) {
                const uint8_t* in = view.data + y * view.stride;
                for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
            } else {
                IndexRow(view, f, y, row.data());
                for (size_t i = 0; i < count; ++i) out[i] = table[row[i]];
            }
        }
    });
}

// `range` null: the destination format's full range; `destination` UNKNOWN_PIXELFORMAT: the default.
Result Normalised(const ImagePtr& src, const Span* range, PixelFormatEnums destination,
                  ImageUtility::SourceDataRange srcDataRange) {
    // The format, the target and the destination range are checked before the pixels are scanned,
    // and the result image is allocated last, so a refused call costs little.
    const IImage& image = SourceOf(src);
    const PixelView view = CheckedView(image);
    const SampleFormat f = SamplesOf(view.pixelFormat);
    if (f.format == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, detail::PixelFormatInfoOf(view.pixelFormat).name
                                                        << " images cannot be normalised; convert to Mono or RGB first");
    const PixelFormatEnums target = destination == UNKNOWN_PIXELFORMAT ? DefaultDestination(f) : destination;
    if (!Writable(f, target))
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "A " << detail::PixelFormatInfoOf(view.pixelFormat).name
                                                         << " image cannot be normalised into "
                                                         << detail::PixelFormatInfoOf(target).name);
    const SampleFormat t = SamplesOf(target);
    const bool toFloat = t.kind == SampleKind::Float32;
    // The destination range is given in the target's own units: up to 1 for float, 255 for Mono8
    // and 4095 for Mono12.
    const double full = toFloat ? 1.0 : FullScale(t.bits);
    const Span to = range ? *range : Span{0.0, full};
    if (!std::isfinite(to.min) || !std::isfinite(to.max) || !(to.min < to.max) || to.min < 0.0 || to.max > full)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination range [" << to.min << ", " << to.max
                                                         << "] must be increasing and lie within [0, " << full << "]");
    const Span from = SourceSpan(image, view, f, srcDataRange);
    Result result = MakeResult(image, view.width, view.height, target);
    // The template type must match the size of a stored target sample. Mono10, Mono12 and Mono14
    // take 16-bit words like Mono16 and differ only in `full`.
    if (toFloat) Normalise<float>(view, f, from, to, full, result);
    else if (t.bits <= 8) Normalise<uint8_t>(view, f, from, to, full, result);
    else Normalise<uint16_t>(view, f, from, to, full, result);
    return result;
}

}  // namespace

ImagePtr ImageUtility::CreateNormalized(const ImagePtr& src, PixelFormatEnums destPixelFormat,
                                        SourceDataRange srcDataRange) {
    return Normalised(src, nullptr, destPixelFormat, srcDataRange).image;
}

// The range is checked against the full scale of the default format, which depends on the source:
// a max of 300 is refused when the default is Mono8 and accepted when it is Mono16.
ImagePtr ImageUtility::CreateNormalized(const ImagePtr& src, double min, double max, SourceDataRange srcDataRange) {
    const Span range{min, max};
    return Normalised(src, &range, UNKNOWN_PIXELFORMAT, srcDataRange).image;
}

ImagePtr ImageUtility::CreateNormalized(const ImagePtr& src, double min, double max, PixelFormatEnums destPixelFormat,
                                        SourceDataRange srcDataRange) {
    const Span range{min, max};
    return Normalised(src, &range, destPixelFormat, srcDataRange).image;
}

// The destination's present pixel format selects the target; UNKNOWN_PIXELFORMAT there means the
// default. The result is built in an image of its own and copied at the end, so the source has
// been read in full before the destination changes.
void ImageUtility::CreateNormalized(const ImagePtr& src, ImagePtr& dest, SourceDataRange srcDataRange) {
    Deliver(Normalised(src, nullptr, DestinationOf(dest).GetPixelFormat(), srcDataRange), dest);
}

void ImageUtility::CreateNormalized(const ImagePtr& src, ImagePtr& dest, double min, double max,
                                    SourceDataRange srcDataRange) {
    const Span range{min, max};
    Deliver(Normalised(src, &range, DestinationOf(dest).GetPixelFormat(), srcDataRange), dest);
}

}  // namespace Corvane
