// Everything an image is: its geometry and format, the metadata a stream fills in, and the
// memory that holds its pixels (owned, lent by the caller, or an acquisition buffer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvaneDefs.h"
#include "images/PixelFormatInfo.h"
#include "images/chunks/ChunkSource.h"

namespace Corvane {
class ChunkData;
}

namespace Corvane::detail {

struct ImageGeometry {
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    size_t xPadding = 0, yPadding = 0;  // bytes after each row, and after the last row
    PixelFormatEnums pixelFormat = UNKNOWN_PIXELFORMAT;

    size_t Stride() const;
    // Bytes the pixels take, padding included; throws when the numbers overflow.
    size_t ImageBytes() const;
};

// What a stream knows about a frame beyond its geometry.
struct ImageMetadata {
    uint64_t frameID = 0, id = 0, streamIndex = 0, timeStamp = 0, chunkLayoutId = 0;
    size_t payloadType = 0;
    PayloadTypeInfoIDs tlPayloadType = PAYLOAD_TYPE_IMAGE;
    std::optional<uint64_t> tlPixelFormat;  // empty: the format's own device code
    PixelFormatNamespaceID tlPixelFormatNamespace = CORVANE_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    ImageStatus status = IMAGE_NO_ERROR;
    bool incomplete = false;
    std::optional<size_t> validPayloadSize;  // empty: the whole image
    std::optional<uint32_t> crc;             // CRC-32 of the image bytes, when the frame carried one
    ColorProcessingAlgorithm colorProcessing = NO_COLOR_PROCESSING;
    float dataAbsoluteMin = 0.0f, dataAbsoluteMax = 0.0f;  // 0/0: derived from the sample type
    void* privateData = nullptr;
};

// The pixel memory. `owner` keeps `data` valid: an allocation of ours, the keeper of memory
// lent by a caller, or the stream's buffer. Dropping it lets go of the memory.
struct PixelStorage {
    uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<void> owner;
    bool writable = true;  // false for memory lent read-only: the SDK never writes into it

    static PixelStorage Allocate(size_t bytes);  // zero-filled
};

class ImageState {
public:
    ImageGeometry geometry;
    ImageMetadata metadata;
    PixelStorage pixels;
    size_t dataSize = 0;  // payload bytes of a compressed image (0: uncompressed)
    PixelStorage decompressed;  // a lossless payload's pixels, once decompressed; empty while not
    // An acquired buffer goes back to its stream when the last share of this hold goes. The
    // image drops its share on Release, a reset or destruction; every view of the pixels
    // (ViewPixels' memory) holds one too, so a buffer a view shows is never refilled under it.
    std::shared_ptr<void> streamHold;
    bool acquired = false;  // the pixels are a stream's buffer (until the image is reset)
    bool released = false;
    // What GetChunkData hands out: one object for the image's life, reading the chunks of
    // its current payload; released with the buffer.
    std::shared_ptr<ChunkSource> chunks = std::make_shared<ChunkSource>();
    std::shared_ptr<ChunkData> chunkData;
    // Guards the fields above: the stream, the user and other threads may touch one image.
    mutable std::recursive_mutex mutex;
};

}  // namespace Corvane::detail
