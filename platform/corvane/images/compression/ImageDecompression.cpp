/*
 * Supplies the pixels of an image whose payload may be compressed, and keeps a decompressed result
 * for later readings. PixelsOf decides whether there is anything to do. EnsureDecompressed derives
 * what the compressed header must say from the image's own geometry, and stores the pixels in
 * state.decompressed, whose owner doubles as the mark that the work is done.
 */
#include "images/compression/ImageDecompression.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "core/Throw.h"
#include "images/compression/Decompressor.h"

namespace Corvane::detail::compression {

bool IsLosslessPayload(PayloadTypeInfoIDs type) {
    return type == PAYLOAD_TYPE_LOSSLESS_COMPRESSED || type == PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED;
}

void EnsureDecompressed(ImageState& state, unsigned threads) {
    // Whatever replaces the payload must also clear decompressed.owner, or this returns with the
    // old pixels in place.
    if (state.decompressed.owner || !IsLosslessPayload(state.metadata.tlPayloadType)) return;
    ExpectedImage expected;
    const ImageGeometry& g = state.geometry;
    // The compressed header stores both sizes in 32 bits, so the casts below must not cut anything
    // off.
    if (g.width > UINT32_MAX || g.height > UINT32_MAX)
        CORVANE_THROW(CORVANE_ERR_IM_DECOMPRESSION, "A " << g.width << " x " << g.height << " image cannot be compressed");
    expected.width = uint32_t(g.width);
    expected.height = uint32_t(g.height);
    expected.pixelFormatCode = PixelFormatInfoOf(g.pixelFormat).deviceCode;
    expected.rawBytes = g.ImageBytes();
    // The compressed image never reaches past the payload, nor past the memory.
    const size_t size = state.dataSize != 0 ? std::min(state.dataSize, state.pixels.size) : state.pixels.size;
    PixelStorage pixels;
    try {
        // Not zero-filled: decompression writes every byte.
        auto memory = std::shared_ptr<uint8_t[]>(new uint8_t[std::max<size_t>(expected.rawBytes, 1)]);
        pixels = PixelStorage{memory.get(), expected.rawBytes, memory};
    } catch (const std::bad_alloc&) {
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Not enough memory to decompress a " << expected.rawBytes << "-byte image");
    }
    Decompress(state.pixels.data, size, expected, pixels.data, threads);
    // Assigned last, so a throw from the allocation or from Decompress leaves the state untouched.
    state.decompressed = std::move(pixels);
}

PixelView PixelsOf(ImageState& state, PixelView payload, bool compressed, unsigned threads) {
    if (!compressed) return payload;
    if (!IsLosslessPayload(state.metadata.tlPayloadType)) {
        payload.encoded = true;
        return payload;
    }
    EnsureDecompressed(state, threads);
    payload.memory = state.decompressed.owner;
    payload.data = state.decompressed.data;
    payload.imageSize = state.decompressed.size;
    return payload;
}

}  // namespace Corvane::detail::compression
