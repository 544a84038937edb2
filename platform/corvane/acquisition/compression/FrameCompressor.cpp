/*
 * Replaces a frame's raw pixels with a header, a table of band sizes and the separately compressed
 * bands. The bands are compressed into scratch memory at offsets spaced for the worst case, so
 * they can run in parallel before any size is known; the results are then packed tightly behind
 * the table. The header carries the raw size and band count that fix where each band starts, so
 * both must agree with the pixels passed in. Buffers have to be sized for the worst case, not for
 * the size a frame is likely to reach.
 */
#include "acquisition/compression/FrameCompressor.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "acquisition/ChunkWriter.h"
#include "acquisition/PixelLayout.h"
#include "core/Throw.h"
#include "images/PixelFormatInfo.h"
#include "images/convert/RowWorkers.h"

namespace Corvane::detail {
namespace {

using compression::BandCountFor;
using compression::BandStart;
using compression::Header;
using compression::kBandEntryBytes;
using compression::kHeaderBytes;

constexpr int kLevel = 1;

struct FreeContext {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// One context per thread, kept: creating one costs more than compressing a small band.
ZSTD_CCtx& ThreadContext() {
    // The initializer runs once per thread. If it ends with null, the thread keeps that null and
    // each later call on it throws as well.
    thread_local std::unique_ptr<ZSTD_CCtx, FreeContext> context = [] {
        std::unique_ptr<ZSTD_CCtx, FreeContext> made(ZSTD_createCCtx());
        // Each band carries its checksum, so damaged data is refused rather than decoded wrong.
        if (made && (ZSTD_isError(ZSTD_CCtx_setParameter(made.get(), ZSTD_c_compressionLevel, kLevel)) ||
                     ZSTD_isError(ZSTD_CCtx_setParameter(made.get(), ZSTD_c_checksumFlag, 1))))
            made.reset();
        return made;
    }();
    if (!context) throw std::bad_alloc();
    return *context;
}

// Worst-case compressed size of band k. The band ends where band k + 1 would start, so the last
// band asks for BandStart at k equal to the band count.
size_t BandBound(uint64_t rawBytes, uint32_t bands, uint32_t k) {
    return ZSTD_compressBound(size_t(BandStart(rawBytes, bands, k + 1) - BandStart(rawBytes, bands, k)));
}

// Offset of the first band's data, just behind the size table.
size_t TableEnd(uint32_t bands) { return kHeaderBytes + size_t(bands) * kBandEntryBytes; }

// The bounds are added band by band because each band is a zstd frame of its own, with its own
// overhead; one bound for the whole image could be too small.
size_t Bound(size_t rawBytes) {
    const uint32_t bands = BandCountFor(rawBytes);
    size_t bytes = TableEnd(bands);
    for (uint32_t k = 0; k < bands; ++k) bytes += BandBound(rawBytes, bands, k);
    return bytes;
}

// Shared by the workers without a lock: the pixels and offsets are only read, and each band writes
// its own stretch of scratch and its own entry in sizes.
struct Job {
    const uint8_t* pixels;
    const Header* header;
    uint8_t* scratch;                   // band k compressed at offsets[k]
    const std::vector<size_t>* offsets;
    std::vector<size_t>* sizes;
};

void CompressBands(const Job& job, size_t first, size_t end) {
    const Header& h = *job.header;
    ZSTD_CCtx& context = ThreadContext();
    for (size_t k = first; k < end; ++k) {
        const uint64_t begin = BandStart(h.rawBytes, h.bands, uint32_t(k));
        const size_t bytes = size_t(BandStart(h.rawBytes, h.bands, uint32_t(k + 1)) - begin);
        // ZSTD_compress2 starts a new frame on each call but keeps the level and checksum set on
        // the context, so a context can be reused from band to band.
        const size_t done = ZSTD_compress2(&context, job.scratch + (*job.offsets)[k],
                                           BandBound(h.rawBytes, h.bands, uint32_t(k)), job.pixels + begin, bytes);
        if (ZSTD_isError(done))
            CORVANE_THROW(CORVANE_ERR_ERROR, "Compressing a frame failed: " << ZSTD_getErrorName(done));
        (*job.sizes)[k] = done;
    }
}

}  // namespace

size_t CompressedFrameBound(const CompressionSettings& settings, size_t rawBytes) {
    return settings.Lossless() ? Bound(rawBytes) : rawBytes;
}

size_t CompressPixels(const uint8_t* pixels, const compression::Header& header, uint8_t* out, size_t capacity, unsigned threads) {
    // The band count must be the one Bound derives from the raw size, otherwise the capacity check
    // would cover a different table and different bands.
    if (header.bands != BandCountFor(size_t(header.rawBytes)) || capacity < Bound(size_t(header.rawBytes)))
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "A compressed frame of " << header.rawBytes << " bytes needs "
                                                                             << Bound(size_t(header.rawBytes)) << " bytes");
    // Bands go to scratch memory first: they cannot be compressed over the pixels they read.
    thread_local std::vector<uint8_t> scratch;
    std::vector<size_t> offsets(header.bands), sizes(header.bands);
    size_t total = 0;
    for (uint32_t k = 0; k < header.bands; ++k) {
        offsets[k] = total;
        total += BandBound(header.rawBytes, header.bands, k);
    }
    // The scratch memory belongs to the calling thread and only grows. Workers get its address
    // through the job; naming the thread_local vector inside the worker function would give them
    // their own, empty one.
    if (scratch.size() < total) scratch.resize(total);
    const Job job{pixels, &header, scratch.data(), &offsets, &sizes};
    convert::ForEachRowBand(header.bands, std::max<size_t>(1, size_t(header.rawBytes) / header.bands), threads,
                            [&job](size_t first, size_t end) { CompressBands(job, first, end); });
    // Only now may the output be written: it can be the pixel buffer itself, which had to stay
    // intact until the last band was read.
    compression::WriteHeader(header, out);
    size_t at = TableEnd(header.bands);
    for (uint32_t k = 0; k < header.bands; ++k) {
        // Sizes are stored lowest byte first whatever the host's byte order: 300 (0x12C) becomes
        // 0x2C, 0x01, then zeros.
        for (size_t i = 0; i < kBandEntryBytes; ++i) out[kHeaderBytes + k * kBandEntryBytes + i] = uint8_t(sizes[k] >> (8 * i));
        // Bands follow each other without gaps, so a band's position is the sum of the sizes
        // before it: with sizes 700 and 500, the second starts 700 bytes after the table.
        std::memcpy(out + at, scratch.data() + offsets[k], sizes[k]);
        at += sizes[k];
    }
    return at;
}

// Works in place, so the buffer must hold the worst-case bound, which is larger than the raw
// pixels; a smaller buffer throws even if the result would have fitted. With compression off, the
// frame and its recorded sizes stay untouched.
void CompressFrame(const AcquisitionSettings& settings, FrameHandle& frame) {
    if (!settings.compression.Lossless()) return;
    FrameInfo& info = frame.info;
    compression::Header header;
    header.width = uint32_t(info.width);
    header.height = uint32_t(info.height);
    header.pixelFormatCode = PixelFormatInfoOf(info.pixelFormat).deviceCode;
    header.rawBytes = LayoutOf(info.pixelFormat).FrameBytes(info.width, info.height);
    header.bands = BandCountFor(size_t(header.rawBytes));
    // On the camera's own thread, as its encoder would: the host's worker pool serves one job at
    // a time and belongs to the application's conversions and decompressions.
    info.compressedBytes = CompressPixels(frame.data, header, frame.data, frame.bufferSize, 1);
    info.payloadSize = info.compressedBytes + ChunkPayloadBytes(settings);
}

}  // namespace Corvane::detail
