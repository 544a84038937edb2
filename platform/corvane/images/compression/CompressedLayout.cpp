/*
 * Writes the fixed header of a compressed image byte by byte, so the result is little-endian on
 * any host, and recognises its magic.
 */
#include "images/compression/CompressedLayout.h"

#include <algorithm>
#include <cstring>

namespace Corvane::detail::compression {
namespace {

void Put(uint8_t* out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

}  // namespace

// Rounds up, then clamps: 0 bytes still gives 1 band, 2.5 MiB gives 3, and 100 MiB gives 64, so
// the bands of large frames outgrow the target size.
uint32_t BandCountFor(size_t rawBytes) {
    const size_t bands = (rawBytes + kBandTargetBytes - 1) / kBandTargetBytes;
    return static_cast<uint32_t>(std::clamp<size_t>(bands, 1, kMaxBands));
}

void WriteHeader(const Header& h, uint8_t* out) {
    std::memcpy(out, kMagic, 4);
    Put(out + 4, kVersion, 2);
    Put(out + 6, kCodecZstd, 2);
    Put(out + 8, h.width, 4);
    Put(out + 12, h.height, 4);
    Put(out + 16, h.pixelFormatCode, 4);
    Put(out + 20, h.bands, 4);
    Put(out + 24, h.rawBytes, 8);
}

bool HasMagic(const uint8_t* data, size_t size) {
    return data != nullptr && size >= kHeaderBytes && std::memcmp(data, kMagic, 4) == 0;
}

}  // namespace Corvane::detail::compression
