/*
 * Checks a compressed image against the bytes received and the image expected, then decompresses
 * its bands in parallel into one buffer. Parse turns the header and band table into offsets, from
 * which DecompressBands finds its input. Decompress compares the header with the expected image
 * before it starts any band, so the size the caller expects also bounds what the bands write. Each
 * band has its own input and output range, so threads need no locking between them.
 */
#include "images/compression/Decompressor.h"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/Throw.h"
#include "images/compression/CompressedLayout.h"
#include "images/convert/RowWorkers.h"

namespace Corvane::detail::compression {
namespace {

uint64_t Get(const uint8_t* in, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

// `streamed` is pasted behind a <<, so a call can pass several values joined by <<.
#define CORVANE_CORRUPT(streamed) CORVANE_THROW(CORVANE_ERR_IM_DECOMPRESSION, "The compressed image is corrupt: " << streamed)

struct Parsed {
    Header header;
    std::vector<size_t> bandOffsets;  // start of band k's compressed bytes in the payload; n + 1 entries
};

// On return the band count is 1 to kMaxBands, and bandOffsets rises strictly and ends within
// `size`. DecompressBands depends on this, as does BandStart, which divides by the band count. Two
// bands of 100 and 60 bytes give a table ending at 32 + 2 * 4 = 40 and the offsets 40, 140 and
// 200.
Parsed Parse(const uint8_t* payload, size_t size) {
    if (payload == nullptr || size < kHeaderBytes)
        CORVANE_CORRUPT("it holds " << size << " bytes, fewer than its " << kHeaderBytes << "-byte header");
    if (!HasMagic(payload, size)) CORVANE_CORRUPT("it does not start with the compressed-image magic");
    if (Get(payload + 4, 2) != kVersion || Get(payload + 6, 2) != kCodecZstd)
        CORVANE_CORRUPT("unknown version " << Get(payload + 4, 2) << " or codec " << Get(payload + 6, 2));
    Parsed p;
    Header& h = p.header;
    h.width = uint32_t(Get(payload + 8, 4));
    h.height = uint32_t(Get(payload + 12, 4));
    h.pixelFormatCode = uint32_t(Get(payload + 16, 4));
    h.bands = uint32_t(Get(payload + 20, 4));
    h.rawBytes = Get(payload + 24, 8);
    if (h.bands == 0 || h.bands > kMaxBands) CORVANE_CORRUPT("band count " << h.bands << " is not 1 to " << kMaxBands);
    const size_t tableEnd = kHeaderBytes + size_t(h.bands) * kBandEntryBytes;
    if (size < tableEnd) CORVANE_CORRUPT("truncated in its band table");
    p.bandOffsets.resize(size_t(h.bands) + 1);
    size_t offset = tableEnd;
    for (uint32_t k = 0; k < h.bands; ++k) {
        const size_t bytes = size_t(Get(payload + kHeaderBytes + size_t(k) * kBandEntryBytes, 4));
        p.bandOffsets[k] = offset;
        // `offset` is at most `size` here, so the subtraction cannot wrap.
        if (bytes == 0 || bytes > size - offset)
            CORVANE_CORRUPT("band " << k << " of " << bytes << " bytes runs past the " << size << " bytes received");
        offset += bytes;
    }
    p.bandOffsets[h.bands] = offset;
    return p;
}

// Borrowed pointers, which must stay valid until the last band is done; `parsed` is a local of
// Decompress.
struct BandJob {
    const uint8_t* payload;
    const Parsed* parsed;
    uint8_t* out;
};

void DecompressBands(const BandJob& job, size_t first, size_t end) {
    struct FreeContext {
        void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
    };
    // One context per thread, kept: making one costs as much as decompressing a small band.
    thread_local std::unique_ptr<ZSTD_DCtx, FreeContext> context(ZSTD_createDCtx());
    if (!context) throw std::bad_alloc();
    const Header& h = job.parsed->header;
    for (size_t k = first; k < end; ++k) {
        // Band k ends where band k + 1 begins, so there are no gaps: 10 bytes in 3 bands start at
        // 0, 3 and 6 and end at 10, giving 3, 3 and 4 bytes.
        const uint64_t begin = BandStart(h.rawBytes, h.bands, uint32_t(k));
        const size_t rawBytes = size_t(BandStart(h.rawBytes, h.bands, uint32_t(k + 1)) - begin);
        const uint8_t* src = job.payload + job.parsed->bandOffsets[k];
        const size_t srcBytes = job.parsed->bandOffsets[k + 1] - job.parsed->bandOffsets[k];
        // The frame must say it holds exactly the band's bytes, and hold them.
        const unsigned long long declared = ZSTD_getFrameContentSize(src, srcBytes);
        // zstd reports an unknown size or an unreadable frame header as the two largest 64-bit
        // values, so those cases fail this comparison too.
        if (declared != rawBytes)
            CORVANE_CORRUPT("band " << k << " does not hold the " << rawBytes << " bytes of its part of the image");
        // The capacity passed is this band's size, so output cannot spill into the next band,
        // which another thread may be writing.
        const size_t written = ZSTD_decompressDCtx(context.get(), job.out + begin, rawBytes, src, srcBytes);
        if (ZSTD_isError(written)) CORVANE_CORRUPT("band " << k << ": " << ZSTD_getErrorName(written));
        if (written != rawBytes) CORVANE_CORRUPT("band " << k << " gave " << written << " bytes, not " << rawBytes);
    }
}

}  // namespace

// The last offset is the end of the last band, counted from the start of the payload, so chunks
// behind it are not included.
size_t CompressedImageBytes(const uint8_t* payload, size_t size) { return Parse(payload, size).bandOffsets.back(); }

void Decompress(const uint8_t* payload, size_t size, const ExpectedImage& expected, uint8_t* out, unsigned threads) {
    const Parsed parsed = Parse(payload, size);
    const Header& h = parsed.header;
    if (h.width != expected.width || h.height != expected.height || h.pixelFormatCode != expected.pixelFormatCode ||
        h.rawBytes != expected.rawBytes)
        CORVANE_THROW(CORVANE_ERR_IM_DECOMPRESSION,
                      "The compressed data holds a " << h.width << " x " << h.height << " image of format 0x" << std::hex
                                                     << h.pixelFormatCode << std::dec << " (" << h.rawBytes
                                                     << " bytes); the image is " << expected.width << " x "
                                                     << expected.height << ", format 0x" << std::hex
                                                     << expected.pixelFormatCode << std::dec << " (" << expected.rawBytes
                                                     << " bytes)");
    if (out == nullptr && h.rawBytes != 0) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No memory for the pixels");
    const BandJob job{payload, &parsed, out};
    // One "row" per band; the cost is the band's bytes, so small images stay on one thread.
    convert::ForEachRowBand(h.bands, std::max<size_t>(1, h.rawBytes / h.bands), std::max(1u, threads),
                            [&job](size_t first, size_t end) { DecompressBands(job, first, end); });
}

}  // namespace Corvane::detail::compression
