// The layout of a frame the camera compressed losslessly (payload type LOSSLESS_COMPRESSED, or
// CHUNK_DATA_LOSSLESS_COMPRESSED when chunks follow it).
//
// All numbers little-endian. A 32-byte header:
//   0  magic "CVZS"            4  version (u16, 1)     6  codec (u16, 1 = zstd)
//   8  width (u32)            12  height (u32)        16  pixel format, PFNC code (u32)
//  20  band count n (u32)     24  uncompressed bytes (u64)
// then n band sizes (u32 each: compressed bytes of band k), then the n bands: one complete
// zstd frame each, back to back. Band k holds uncompressed bytes [k * U / n, (k + 1) * U / n)
// of the pixels (U the uncompressed bytes), so bands decompress independently, on as many
// threads as there are bands. Chunks, when enabled, follow the compressed image in the usual
// chunk layout; the image block is the compressed image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::compression {

constexpr uint8_t kMagic[4] = {'C', 'V', 'Z', 'S'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kCodecZstd = 1;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kBandEntryBytes = 4;
constexpr uint32_t kMaxBands = 64;
// Bands of about this many uncompressed bytes: large enough that the codec keeps most of its
// ratio and speed (smaller bands cost both), small enough that a frame has a band for each of
// a few decompression threads.
constexpr size_t kBandTargetBytes = size_t(1) << 20;

struct Header {
    uint32_t width = 0, height = 0, pixelFormatCode = 0, bands = 0;
    uint64_t rawBytes = 0;
};

// Bands a frame of `rawBytes` is split into (1 to kMaxBands).
uint32_t BandCountFor(size_t rawBytes);
// First uncompressed byte of band `k` (k == bands gives rawBytes).
inline uint64_t BandStart(uint64_t rawBytes, uint32_t bands, uint32_t k) {
    // floor(rawBytes * k / bands) without overflow: r * k stays below bands squared.
    const uint64_t q = rawBytes / bands, r = rawBytes % bands;
    return q * k + r * k / bands;
}

void WriteHeader(const Header& header, uint8_t* out);
// False when `size` bytes cannot hold a header or the magic does not match.
bool HasMagic(const uint8_t* data, size_t size);

}  // namespace Corvane::detail::compression
