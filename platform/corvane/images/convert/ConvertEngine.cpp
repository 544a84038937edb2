/*
 * Converts the pixels of an image from one format to another, with bands of rows shared among
 * threads. ConvertPixels checks the formats, the source buffer and the YUV widths, copies rows
 * when the formats are equal, and otherwise fills a Job and calls Run. Run takes Resample for
 * single samples, a direct decode for YUV to byte RGB, or the general path: Decode to working
 * samples, Interpolate for a Bayer mosaic, then Encode. Whole working images live in the
 * converting thread's Scratch, single rows in the RowBuffers of the thread that runs the band.
 */
#include "images/convert/ConvertEngine.h"

#include <cstring>
#include <vector>

#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/convert/ColorKernels.h"
#include "images/convert/ConvertFormat.h"
#include "images/convert/Demosaic.h"
#include "images/convert/RowWorkers.h"
#include "images/convert/SampleKernels.h"
#include "images/convert/Samples.h"
#include "images/convert/YuvKernels.h"

namespace Corvane::detail::convert {

namespace {

// A mosaic can be made only from a mosaic with the same filter, since Resample changes the depth
// and packing of samples but not the colour each position stands for. Any other pair of known
// families passes.
bool Supported(const ConvertFormat& from, const ConvertFormat& to) {
    if (from.family == Family::Unsupported || to.family == Family::Unsupported) return false;
    if (to.family == Family::Mosaic) return from.family == Family::Mosaic && from.filter == to.filter;
    return true;
}

[[noreturn]] void NotSupported(const ConvertFormat& from, const ConvertFormat& to) {
    CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                  "Converting " << from.name << " to " << to.name << " is not supported");
}

// Working memory of the converting thread, kept for its next conversion.
struct Scratch {
    // Two buffers, because Interpolate writes one while it may be reading the mosaic that Decode
    // left in the other.
    std::vector<uint8_t> decoded, interpolated;
    // Call this on the converting thread, not inside a row-band lambda, where a worker thread
    // would get a Scratch of its own.
    static Scratch& Mine() {
        thread_local Scratch scratch;
        return scratch;
    }
};

// Row buffers of whichever thread runs a band.
struct RowBuffers {
    std::vector<uint16_t> wide;
    std::vector<uint8_t> narrow;
    // The buffers grow but never shrink and keep what earlier rows left in them, so a row must be
    // written before it is read.
    static RowBuffers& Mine(size_t samples) {
        thread_local RowBuffers buffers;
        if (buffers.wide.size() < samples) buffers.wide.resize(samples);
        if (buffers.narrow.size() < samples) buffers.narrow.resize(samples);
        return buffers;
    }
};

// The result points into `memory` and is valid until that vector next grows. Rows have no padding:
// 100 pixels of 3 channels at 12 bits take 100 * 3 * 2 = 600 bytes.
Samples Allocate(std::vector<uint8_t>& memory, size_t width, size_t height, unsigned channels, unsigned bits) {
    Samples s;
    s.width = width, s.height = height, s.channels = channels, s.bits = bits;
    s.stride = width * channels * (bits > 8 ? 2 : 1);
    if (memory.size() < s.stride * height) memory.resize(s.stride * height);
    s.data = memory.data();
    return s;
}

// Estimated work for one row, handed to ForEachRowBand; 1920 pixels of 3 channels count as 11521.
size_t RowCost(size_t width, unsigned channels) { return width * channels * 2 + 1; }

struct Job {
    const PixelView& view;
    ConvertFormat from, to;
    ColorProcessingAlgorithm algorithm;
    unsigned threads;
    uint8_t* destination;
    size_t destinationStride;
    size_t width, height;

    const uint8_t* SourceRow(size_t y) const { return view.data + y * view.stride; }
    uint8_t* TargetRow(size_t y) const { return destination + y * destinationStride; }
    unsigned TargetSamples() const { return to.family == Family::Yuv ? 3 : to.channels; }

    // Monochrome or mosaic samples to monochrome or mosaic samples: a row at a time.
    void Resample() const {
        // Packed 12-bit to 16-bit words has a kernel that unpacks and rescales in one step,
        // without the row buffer.
        const bool direct12p = from.storage == Storage::LsbPacked && from.bits == 12 && to.storage == Storage::Words &&
                               to.bits == 16;
        ForEachRowBand(height, RowCost(width, 1), threads, [&](size_t begin, size_t end) {
            RowBuffers& buffers = RowBuffers::Mine(width);
            for (size_t y = begin; y < end; ++y) {
                if (direct12p) {
                    Unpack12pTo16(SourceRow(y), width, reinterpret_cast<uint16_t*>(TargetRow(y)));
                    continue;
                }
                // With a word target the samples are unpacked and rescaled in the target row
                // itself. Other targets go through the row buffer, as their rows have no room for
                // 16-bit samples.
                uint16_t* samples =
                    to.storage == Storage::Words ? reinterpret_cast<uint16_t*>(TargetRow(y)) : buffers.wide.data();
                UnpackRow(SourceRow(y), from.storage, from.bits, width, samples);
                if (to.storage == Storage::Bytes) {
                    NarrowRow(samples, from.bits, TargetRow(y), width);
                } else {
                    RescaleRow(samples, from.bits, samples, to.bits, width);
                    if (to.storage != Storage::Words) PackRow(samples, to.storage, to.bits, width, TargetRow(y));
                }
            }
        });
    }

    // The source as working samples: the source's own memory when it already is, else a copy.
    Samples Decode() const {
        Samples s;
        s.width = width, s.height = height, s.filter = from.filter;
        if (from.family == Family::Yuv) {
            Samples rgb = Allocate(Scratch::Mine().decoded, width, height, 3, 8);
            ForEachRowBand(height, RowCost(width, 3), threads, [&](size_t begin, size_t end) {
                for (size_t y = begin; y < end; ++y) DecodeYuvRow(SourceRow(y), from, width, rgb.Row<uint8_t>(y), 3, false);
            });
            return rgb;
        }
        const unsigned channels = from.channels;
        // 16-bit samples are read in place only where they are aligned (lent memory may not be).
        const bool aligned = reinterpret_cast<uintptr_t>(view.data) % 2 == 0 && view.stride % 2 == 0;
        // Blue-first sources are always copied, because the later steps take red first.
        const bool inPlace = !from.bgr && ((from.storage == Storage::Bytes && from.bits == 8) ||
                                           (from.storage == Storage::Words && from.bits == 16 && aligned));
        if (inPlace) {
            // Later steps must not write through `s` on this path, since it is the source's own
            // memory.
            s.data = const_cast<uint8_t*>(view.data);  // read only
            s.stride = view.stride;
            s.channels = channels;
            s.bits = from.bits;
            return s;
        }
        // Working samples have at least 8 bits: lower depths are brought to 8, while 10 or 12 bits
        // keep their depth in 16-bit words.
        const unsigned bits = from.bits < 8 ? 8 : from.bits;
        Samples out = Allocate(Scratch::Mine().decoded, width, height, channels, bits);
        out.filter = from.filter;
        const size_t samples = width * channels;
        ForEachRowBand(height, RowCost(width, channels), threads, [&](size_t begin, size_t end) {
            RowBuffers& buffers = RowBuffers::Mine(samples);
            for (size_t y = begin; y < end; ++y) {
                if (bits == 8) {
                    UnpackRow(SourceRow(y), from.storage, from.bits, samples, buffers.wide.data());
                    NarrowRow(buffers.wide.data(), from.bits, out.Row<uint8_t>(y), samples);
                    // With `bgr` set, ArrangeRow swaps red and blue. A swap undoes itself, so the
                    // same call that makes a row blue-first turns a blue-first row into red-first.
                    if (from.bgr) ArrangeRow(out.Row<uint8_t>(y), channels, out.Row<uint8_t>(y), channels, true, width);
                } else {
                    uint16_t* row = out.Row<uint16_t>(y);
                    UnpackRow(SourceRow(y), from.storage, from.bits, samples, row);
                    if (from.bgr) ArrangeRow(row, channels, row, channels, true, width, uint16_t((1u << bits) - 1));
                }
            }
        });
        return out;
    }

    // Mono targets are demosaiced too, so that they get the luma of interpolated colour instead of
    // the raw sample; NO_COLOR_PROCESSING turns this off for Mono only. A mosaic whose filter is
    // not Bayer goes on to Encode as single-channel samples.
    bool Demosaics(const Samples& s) const {
        return s.channels == 1 && IsBayer(s.filter) &&
               (to.family == Family::Rgb || to.family == Family::Yuv ||
                (to.family == Family::Mono && algorithm != NO_COLOR_PROCESSING));
    }

    // True when the target stores exactly the working samples (same width of sample, same depth).
    bool TargetHoldsWorkingSamples(const Samples& s) const {
        // An 8-bit mosaic to 8-bit RGB is thus interpolated straight into the destination, while a
        // 12-bit mosaic to 16-bit RGB goes through scratch memory and is rescaled by Encode.
        return to.family == Family::Rgb && to.bits == s.bits &&
               to.storage == (s.Wide() ? Storage::Words : Storage::Bytes);
    }

    Samples Interpolate(const Samples& mosaic, bool intoTarget) const {
        ColorTarget target;
        Samples rgb;
        if (intoTarget) {
            // `rgb` stays empty on this path, so Run returns without using the result.
            target = {destination, destinationStride, to.channels, to.bgr, (1u << to.bits) - 1};
        } else {
            rgb = Allocate(Scratch::Mine().interpolated, width, height, 3, mosaic.bits);
            target = {rgb.data, rgb.stride, 3, false, 0};
        }
        // Wider filters touch more rows: the cost grows with the algorithm.
        ForEachRowBand(height, RowCost(width, 6), threads,
                       [&](size_t begin, size_t end) { DemosaicRows(algorithm, mosaic, target, begin, end); });
        return rgb;
    }

    void Encode(const Samples& s) const {
        const unsigned outSamples = TargetSamples();
        const bool outBgr = to.family == Family::Rgb && to.bgr;
        const size_t samples = width * outSamples;
        // Full scale of the working depth, not the target's: alpha is filled in before RescaleRow,
        // so with 12-bit samples it starts as 4095 and is scaled along with the colours.
        const uint16_t fullScale = uint16_t((1u << s.bits) - 1);
        ForEachRowBand(height, RowCost(width, outSamples), threads, [&](size_t begin, size_t end) {
            RowBuffers& buffers = RowBuffers::Mine(samples);
            for (size_t y = begin; y < end; ++y) {
                uint8_t* target = TargetRow(y);
                const bool bytesOut = to.family != Family::Yuv && to.storage == Storage::Bytes;
                // Byte targets are written directly; for YUV this is the row buffer that
                // EncodeYuvRow reads at the end of the loop.
                uint8_t* narrow = bytesOut ? target : buffers.narrow.data();
                if (!s.Wide()) {
                    if (bytesOut || to.family == Family::Yuv) {
                        ArrangeRow(s.Row<const uint8_t>(y), s.channels, narrow, outSamples, outBgr, width);
                    } else {
                        ArrangeRow(s.Row<const uint8_t>(y), s.channels, buffers.narrow.data(), outSamples, outBgr, width);
                        WidenRow(buffers.narrow.data(), buffers.wide.data(), to.bits, samples);
                        PackRow(buffers.wide.data(), to.storage, to.bits, samples, target);
                    }
                } else {
                    // Channels are arranged before the depth changes, so luma is computed from
                    // samples at the full working depth.
                    ArrangeRow(s.Row<const uint16_t>(y), s.channels, buffers.wide.data(), outSamples, outBgr, width,
                               fullScale);
                    if (bytesOut || to.family == Family::Yuv) {
                        NarrowRow(buffers.wide.data(), s.bits, narrow, samples);
                    } else {
                        RescaleRow(buffers.wide.data(), s.bits, buffers.wide.data(), to.bits, samples);
                        PackRow(buffers.wide.data(), to.storage, to.bits, samples, target);
                    }
                }
                if (to.family == Family::Yuv) EncodeYuvRow(narrow, to, width, target);
            }
        });
    }

    void Run() const {
        // A mosaic goes to Mono this way only with NO_COLOR_PROCESSING; with another algorithm it
        // takes the general path, where a Bayer filter is interpolated first.
        const bool samplesOnly = (from.family == Family::Mono || from.family == Family::Mosaic) &&
                                 (to.family == Family::Mono || to.family == Family::Mosaic) &&
                                 !(from.family == Family::Mosaic && to.family == Family::Mono &&
                                   algorithm != NO_COLOR_PROCESSING);
        if (samplesOnly) return Resample();
        if (from.family == Family::Yuv && to.family == Family::Rgb && to.storage == Storage::Bytes) {
            ForEachRowBand(height, RowCost(width, to.channels), threads, [&](size_t begin, size_t end) {
                for (size_t y = begin; y < end; ++y)
                    DecodeYuvRow(SourceRow(y), from, width, TargetRow(y), to.channels, to.bgr);
            });
            return;
        }
        Samples working = Decode();
        if (Demosaics(working)) {
            const bool intoTarget = TargetHoldsWorkingSamples(working);
            Samples rgb = Interpolate(working, intoTarget);
            if (intoTarget) return;
            working = rgb;
        }
        Encode(working);
    }
};

// The last row needs only its pixels, not a whole stride: 480 rows of 640 one-byte pixels at a
// stride of 704 need 704 * 479 + 640 = 337856 bytes. An image without pixels passes whatever its
// buffer.
void CheckSource(const PixelView& view) {
    const auto& info = PixelFormatInfoOf(view.pixelFormat);
    const size_t rowBytes = PackedRowBytes(info, view.width);
    if (view.height == 0 || view.width == 0) return;
    if (view.data == nullptr || view.stride < rowBytes || view.imageSize < view.stride * (view.height - 1) + rowBytes)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The " << view.width << " x " << view.height << " " << info.name
                                                         << " image holds fewer bytes than its size needs");
}

// A row must consist of whole groups of yuv.pixels pixels; with groups of 2, a width of 641 is
// rejected.
void CheckGroups(const ConvertFormat& f, size_t width) {
    if (f.family == Family::Yuv && width % f.yuv.pixels != 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, f.name << " needs a width that is a multiple of " << f.yuv.pixels
                                                            << "; the image is " << width << " pixels wide");
}

}  // namespace

void CheckConvertible(PixelFormatEnums from, PixelFormatEnums to) {
    // Equal formats pass even when the engine does not support them, because ConvertPixels merely
    // copies their rows.
    if (from == to) return;
    const ConvertFormat f = ClassifyFormat(from), t = ClassifyFormat(to);
    if (!Supported(f, t)) NotSupported(f, t);
}

// The bounds rely on DEFAULT and WEIGHTED_DIRECTIONAL_FILTER being the lowest and highest values
// of the enum. ConvertPixels does not call this and uses its algorithm as given.
ColorProcessingAlgorithm ResolveAlgorithm(ColorProcessingAlgorithm algorithm) {
    if (algorithm < DEFAULT || algorithm > WEIGHTED_DIRECTIONAL_FILTER)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Colour processing algorithm " << static_cast<int>(algorithm) << " does not exist");
    return algorithm == DEFAULT ? Image::GetDefaultColorProcessing() : algorithm;
}

void ConvertPixels(const PixelView& source, PixelFormatEnums target, ColorProcessingAlgorithm algorithm,
                   unsigned threads, uint8_t* destination, size_t destinationStride) {
    CheckConvertible(source.pixelFormat, target);
    CheckSource(source);
    if (source.width == 0 || source.height == 0) return;
    if (source.pixelFormat == target) {
        // Only the bytes that hold pixels are copied, so padding between destination rows keeps
        // its contents.
        const size_t rowBytes = PackedRowBytes(PixelFormatInfoOf(target), source.width);
        for (size_t y = 0; y < source.height; ++y)
            std::memcpy(destination + y * destinationStride, source.data + y * source.stride, rowBytes);
        return;
    }
    Job job{source, ClassifyFormat(source.pixelFormat), ClassifyFormat(target), algorithm, threads, destination,
            destinationStride, source.width, source.height};
    CheckGroups(job.from, job.width);
    CheckGroups(job.to, job.width);
    job.Run();
}

}  // namespace Corvane::detail::convert
