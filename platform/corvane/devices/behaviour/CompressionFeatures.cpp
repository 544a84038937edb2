/*
 * Reads the compression mode for an acquisition, then publishes each frame's ratio and marks
 * compressed images; a compressedBytes of 0 means the frame went out uncompressed.
 */
#include "devices/behaviour/CompressionFeatures.h"

#include <algorithm>

#include "acquisition/PixelLayout.h"
#include "Corvane/Exception.h"

namespace Corvane::detail {

CompressionSettings CompressionFeatures::Read(DeviceMemory& device) {
    CompressionSettings settings;
    if (device.ReadInt("ImageCompressionMode") == ImageCompressionMode_Lossless) settings.mode = ImageCompressionMode_Lossless;
    return settings;
}

void CompressionFeatures::OnFrame(const FrameInfo& frame, DeviceMemory& device) {
    const double raw = double(LayoutOf(frame.pixelFormat).FrameBytes(frame.width, frame.height));
    // 1000000 raw bytes sent as 400000 give 2.5. An uncompressed frame reports 1.0, which also
    // avoids dividing by zero.
    const double ratio = frame.compressedBytes != 0 ? raw / double(frame.compressedBytes) : 1.0;
    try {
        device.WriteFloatIfChanged("CompressionRatio", ratio);
    } catch (const Exception&) {
        // A ratio beyond the feature's range is not worth failing a frame for.
    }
}

void CompressionFeatures::Describe(const FrameInfo& frame, ImageMetadata& metadata) {
    if (frame.compressedBytes == 0) return;
    // Relies on ChunkFeatures::Describe having set the payload type first; called the other way
    // round, the combined type would not be chosen.
    const bool chunks = metadata.tlPayloadType == PAYLOAD_TYPE_EXTENDED_CHUNK;
    metadata.tlPayloadType = chunks ? PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED : PAYLOAD_TYPE_LOSSLESS_COMPRESSED;
    metadata.validPayloadSize = frame.payloadSize;
}

}  // namespace Corvane::detail
