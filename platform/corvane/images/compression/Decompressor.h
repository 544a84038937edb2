// Host side of lossless frame compression (CompressedLayout.h): checks a compressed image and
// decompresses it. Nothing in the payload is trusted: every length is checked against the
// bytes the buffer holds and against the image the caller expects, so the work and memory
// never exceed what that image needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::compression {

struct ExpectedImage {
    uint32_t width = 0, height = 0, pixelFormatCode = 0;
    size_t rawBytes = 0;
};

// Writes the `expected.rawBytes` pixels of the compressed image in the `size` bytes at
// `payload` to `out`, decompressing its bands on up to `threads` threads. Bytes after the
// compressed image (chunks) are ignored. Throws CORVANE_ERR_IM_DECOMPRESSION when the data is
// truncated, corrupt or describes another image.
void Decompress(const uint8_t* payload, size_t size, const ExpectedImage& expected, uint8_t* out, unsigned threads);

// Bytes the compressed image at `payload` takes (header, band table and bands), checked
// against `size`; throws like Decompress.
size_t CompressedImageBytes(const uint8_t* payload, size_t size);

}  // namespace Corvane::detail::compression
