// Image::CalculateStatistics: monochrome samples are counted where they lie (packed rows
// unpacked a row at a time); colour images are first converted by the conversion engine to
// RGB8 / Mono8 (RGB16 / Mono16 above 8 bits), as ImageStatistics.h describes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Corvane/Image.h"
#include "Corvane/ImageStatistics.h"
#include "core/Throw.h"
#include "images/PixelFormatInfo.h"
#include "images/convert/ConvertEngine.h"
#include "images/convert/ConvertFormat.h"
#include "images/convert/RowWorkers.h"
#include "images/convert/SampleKernels.h"
#include "images/statistics/StatisticsResults.h"
#include "images/statistics/ValueCounts.h"

namespace Corvane {

namespace {

using namespace detail::statistics;
using detail::convert::ConvertFormat;
using detail::convert::Family;
using detail::convert::Storage;
using Results = ImageStatistics::Results;

// Each band counts into its own 32-bit tables, so no band may see 2^32 samples.
constexpr size_t kMaxSamplesPerBand = size_t(1) << 31;

// Counts over rows [0, rows) split into bands run on the worker threads; `count(begin, end,
// tables)` adds the counts of rows [begin, end) into `tables` (`tableSize` counters, zeroed).
template <class Count>
std::vector<uint64_t> CountRows(size_t rows, size_t samplesPerRow, size_t tableSize, unsigned threads,
                                const Count& count) {
    std::vector<uint64_t> totals(tableSize, 0);
    if (rows == 0 || samplesPerRow == 0) return totals;
    // At 4096 samples a row a band may hold 524288 rows.
    const size_t rowsPerBandLimit = std::max<size_t>(1, kMaxSamplesPerBand / samplesPerRow);
    // One band a thread, or more when the image is so large that the counters' limit asks for it.
    size_t bands = std::max<size_t>(threads == 0 ? 1 : threads, (rows + rowsPerBandLimit - 1) / rowsPerBandLimit);
    // No band is left without a row. This cannot break the limit above, which never asks for more
    // bands than rows.
    bands = std::min(bands, rows);
    // One table for each band, not each thread: 8 bands of 16-bit samples take 8 * 65536 * 4
    // bytes, or 2 MiB.
    std::vector<uint32_t> tables(bands * tableSize, 0);
    const size_t cost = rows * samplesPerRow / bands;
    // The "rows" handed out here are band numbers. A call may get several of them, but each band
    // writes only to its own table, so the counting needs no locks.
    detail::convert::ForEachRowBand(bands, cost, threads, [&](size_t first, size_t last) {
        for (size_t band = first; band < last; ++band)
            count(band * rows / bands, (band + 1) * rows / bands, tables.data() + band * tableSize);
    });
    // Runs after every band has finished. The sums are 64-bit because the total over all bands may
    // pass 2^32.
    for (size_t band = 0; band < bands; ++band)
        for (size_t v = 0; v < tableSize; ++v) totals[v] += tables[band * tableSize + v];
    return totals;
}

bool AnyEnabled(const Results& r, std::initializer_list<StatisticsChannel> channels) {
    for (StatisticsChannel c : channels)
        if (r.channels[c].enabled) return true;
    return false;
}

// Counts of the values of one sample a pixel (a monochrome image as stored).
std::vector<uint64_t> CountMono(const PixelView& view, const ConvertFormat& f, unsigned threads) {
    // One bin for each possible value, so 12-bit samples get 4096.
    const size_t bins = size_t(1) << f.bits;
    if (f.storage == Storage::Bytes)
        return CountRows(view.height, view.width, bins, threads, [&](size_t begin, size_t end, uint32_t* t) {
            for (size_t y = begin; y < end; ++y) CountBytes(view.data + y * view.stride, view.width, 1, t);
        });
    return CountRows(view.height, view.width, bins, threads, [&](size_t begin, size_t end, uint32_t* t) {
        // Allocated inside the band function because several threads run it at once and each needs
        // its own row.
        std::vector<uint16_t> row(view.width);
        for (size_t y = begin; y < end; ++y) {
            // Unpacking cuts each value to f.bits, which keeps the table index below `bins`.
            detail::convert::UnpackRow(view.data + y * view.stride, f.storage, f.bits, view.width, row.data());
            CountWords(row.data(), view.width, 1, f.bits, t);
        }
    });
}

// Counts of one channel of interleaved 8- or 16-bit samples (`channels` a pixel).
std::vector<uint64_t> CountInterleaved(const uint8_t* data, size_t width, size_t height, size_t stride,
                                       size_t channels, size_t channel, unsigned bits, unsigned threads) {
    const size_t bins = size_t(1) << bits;
    return CountRows(height, width, bins, threads, [&](size_t begin, size_t end, uint32_t* t) {
        for (size_t y = begin; y < end; ++y) {
            const uint8_t* row = data + y * stride;
            // The start offset selects the channel and the step of `channels` skips the others.
            // The stride is in bytes, so the row is found before the cast to 16-bit words.
            if (bits == 8) CountBytes(row + channel, width, channels, t);
            else CountWords(reinterpret_cast<const uint16_t*>(row) + channel, width, channels, bits, t);
        }
    });
}

// The image converted to `format` in memory of our own (tightly packed rows).
struct Converted {
    std::vector<uint8_t> bytes;
    size_t stride = 0;
};
Converted ConvertTo(const PixelView& view, PixelFormatEnums format, unsigned threads) {
    Converted c;
    // The output has its own stride without row padding, whatever the source's is: 1920 pixels of
    // RGB16 take 11520 bytes.
    c.stride = detail::PackedRowBytes(detail::PixelFormatInfoOf(format), view.width);
    c.bytes.resize(c.stride * view.height);
    detail::convert::ConvertPixels(view, format, detail::convert::ResolveAlgorithm(DEFAULT), threads, c.bytes.data(), c.stride);
    return c;
}

// Lightness of a grey value (r = g = b) from the counts of its 8-bit values.
std::vector<uint64_t> GreyLightness(const std::vector<uint64_t>& counts8) {
    std::vector<uint64_t> lightness(101, 0);
    // Works on the histogram and not the pixels, so HslOf runs 256 times however large the image
    // is. Several greys share one of the 101 steps, hence the addition.
    for (unsigned v = 0; v < 256; ++v) lightness[HslOf(v, v, v).lightness] += counts8[v];
    return lightness;
}

// 8-bit counts of values of `bits` depth, narrowed as the conversion engine narrows.
std::vector<uint64_t> NarrowCounts(const std::vector<uint64_t>& counts, unsigned bits) {
    // There are already 256 bins, one for each 8-bit value.
    if (bits == 8) return counts;
    std::vector<uint64_t> narrowed(256, 0);
    std::vector<uint16_t> values(counts.size());
    std::vector<uint8_t> eight(counts.size());
    // A list of every possible value is narrowed once, so that eight[v] tells which 8-bit bin the
    // count of v belongs to.
    for (size_t v = 0; v < counts.size(); ++v) values[v] = static_cast<uint16_t>(v);
    // Shallower depths are stretched to full scale below: 2-bit values become 0, 85, 170 and 255.
    if (bits > 8) detail::convert::NarrowRow(values.data(), bits, eight.data(), values.size());
    else
        for (size_t v = 0; v < counts.size(); ++v) eight[v] = static_cast<uint8_t>(v * 255 / (counts.size() - 1));
    // Above 8 bits several values fall into the same bin, so counts are added up; the total number
    // of samples stays the same.
    for (size_t v = 0; v < counts.size(); ++v) narrowed[eight[v]] += counts[v];
    return narrowed;
}

void CalculateMono(const PixelView& view, const ConvertFormat& f, Results& r, unsigned threads) {
    const std::vector<uint64_t> counts = CountMono(view, f, threads);
    // A monochrome pixel has equal red, green and blue, so one histogram serves all four channels
    // at the image's own depth.
    for (StatisticsChannel c : {GREY, RED, GREEN, BLUE})
        if (r.channels[c].enabled) FillChannel(r.channels[c], counts);
    if (!AnyEnabled(r, {HUE, SATURATION, LIGHTNESS})) return;
    uint64_t total = 0;
    for (uint64_t n : counts) total += n;
    std::vector<uint64_t> hue(360, 0), saturation(101, 0);
    // Greys have no hue or saturation, so every pixel falls into bin 0 of both.
    hue[0] = saturation[0] = total;
    if (r.channels[HUE].enabled) FillChannel(r.channels[HUE], hue);
    if (r.channels[SATURATION].enabled) FillChannel(r.channels[SATURATION], saturation);
    // Lightness is defined here on 8-bit values, so deeper or shallower counts are brought to 256
    // bins first.
    if (r.channels[LIGHTNESS].enabled) FillChannel(r.channels[LIGHTNESS], GreyLightness(NarrowCounts(counts, f.bits)));
}

void CalculateColour(const PixelView& view, const ConvertFormat& f, Results& r, unsigned threads) {
    // Anything above 8 bits is counted at 16, so a 10-bit colour image fills tables of 65536 bins
    // and not 1024.
    const bool deep = f.bits > 8;
    const unsigned bits = deep ? 16 : 8;
    // Each block converts for itself and frees its copy at the closing brace, so at most one
    // converted image is held at a time, and channels that are not enabled cost no conversion.
    if (r.channels[GREY].enabled) {
        const Converted grey = ConvertTo(view, deep ? PixelFormat_Mono16 : PixelFormat_Mono8, threads);
        FillChannel(r.channels[GREY],
                    CountInterleaved(grey.bytes.data(), view.width, view.height, grey.stride, 1, 0, bits, threads));
    }
    if (AnyEnabled(r, {RED, GREEN, BLUE})) {
        const Converted rgb = ConvertTo(view, deep ? PixelFormat_RGB16 : PixelFormat_RGB8, threads);
        // One converted image serves all three channels, with a counting pass for each enabled
        // one. c - RED is the sample's place in the pixel, which relies on RED, GREEN and BLUE
        // being consecutive enumerators.
        for (StatisticsChannel c : {RED, GREEN, BLUE})
            if (r.channels[c].enabled)
                FillChannel(r.channels[c], CountInterleaved(rgb.bytes.data(), view.width, view.height, rgb.stride, 3,
                                                            size_t(c - RED), bits, threads));
    }
    if (AnyEnabled(r, {HUE, SATURATION, LIGHTNESS})) {
        // Hue, saturation and lightness are taken from 8-bit colour even when the image is deeper.
        const Converted rgb = ConvertTo(view, PixelFormat_RGB8, threads);
        // One table of 360 + 101 + 101 counters a band.
        const std::vector<uint64_t> all =
            CountRows(view.height, view.width, 562, threads, [&](size_t begin, size_t end, uint32_t* t) {
                // Hue uses counters 0 to 359, saturation 360 to 460 and lightness 461 to 561; the
                // slices taken from `all` below must keep to the same borders.
                for (size_t y = begin; y < end; ++y)
                    CountHsl(rgb.bytes.data() + y * rgb.stride, view.width, t, t + 360, t + 461);
            });
        if (r.channels[HUE].enabled) FillChannel(r.channels[HUE], {all.begin(), all.begin() + 360});
        if (r.channels[SATURATION].enabled) FillChannel(r.channels[SATURATION], {all.begin() + 360, all.begin() + 461});
        if (r.channels[LIGHTNESS].enabled) FillChannel(r.channels[LIGHTNESS], {all.begin() + 461, all.end()});
    }
}

}  // namespace

void Image::CalculateStatistics(ImageStatistics& pStatistics) const {
    const PixelView view = ViewPixels();
    const detail::PixelFormatInfo& info = detail::PixelFormatInfoOf(view.pixelFormat);
    const ConvertFormat f = detail::convert::ClassifyFormat(view.pixelFormat);
    // Signed and floating-point samples are refused because a sample's value is used directly as a
    // table index, and 16 bits is the deepest table. Encoded data has no rows to read.
    const bool readable = info.intType != IntType_INT8 && info.intType != IntType_INT16 &&
                          info.intType != IntType_FLOAT32 && f.family != Family::Unsupported && f.bits >= 1 &&
                          f.bits <= 16 && !view.encoded;
    if (!readable)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "Statistics of " << info.name << " images are not supported; "
                                                                     << "convert the image to Mono or RGB first");
    const size_t rowBytes = detail::PackedRowBytes(info, view.width);
    // The last row needs only its own bytes, not a full stride: 3 rows of 1000 bytes at stride
    // 1024 need 3048. Testing for an empty image first keeps height - 1 from wrapping.
    if (view.height > 0 && view.width > 0 &&
        (view.data == nullptr || view.stride < rowBytes || view.imageSize < view.stride * (view.height - 1) + rowBytes))
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The image holds fewer bytes than its width, height and stride need");
    Results& results = pStatistics.Data();
    // Cleared for every channel before any work, so results of an earlier image are not taken for
    // this one's. The two checks above throw before this point and leave the caller's statistics
    // as they were.
    for (auto& channel : results.channels) channel.computed = false;
    const unsigned threads = GetNumDecompressionThreads();
    // Exceptions from worker threads arrive here as well, since ForEachRowBand rethrows the first
    // one on the calling thread.
    try {
        if (f.family == Family::Mono) CalculateMono(view, f, results, threads);
        else CalculateColour(view, f, results, threads);
    } catch (const Exception&) {
        // The library's own errors keep their code and message.
        throw;
    } catch (const std::bad_alloc&) {
        // Has to come before the std::exception handler, which would also match std::bad_alloc and
        // report it as a general error.
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Not enough memory for the image statistics");
    } catch (const std::exception& e) {
        CORVANE_THROW(CORVANE_ERR_ERROR, "The image statistics failed: " << e.what());
    }
}

}  // namespace Corvane
