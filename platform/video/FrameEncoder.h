// Turns frames (already in the recording's picture format and size) into the packets of one
// file's video stream: uncompressed rows (palettised grey or BGR24) or the output of FFmpeg's
// Motion JPEG or H.264 encoder.
#pragma once

#include <vector>

#include "FfmpegHandles.h"
#include "Frame.h"
#include "RecordingSettings.h"

namespace Corvane::Video::detail {

struct RecordingGeometry {
    size_t width = 0;
    size_t height = 0;
    bool grey = false;
};

class FrameEncoder {
public:
    // `globalHeader`: the container wants the codec's configuration in the stream header (MP4).
    FrameEncoder(const RecordingSettings& settings, const RecordingGeometry& geometry, bool globalHeader);

    // The stream's codec parameters, for the container's header.
    void DescribeStream(AVCodecParameters& parameters) const;
    // The packets of one frame, timestamped `index` in the codec's time base (1 / frame rate).
    std::vector<PacketPtr> Encode(const Frame& frame, int64_t index);
    // The packets the encoder still holds.
    std::vector<PacketPtr> Flush();

private:
    std::vector<PacketPtr> RawPacket(const Frame& frame, int64_t index);
    std::vector<PacketPtr> Drain();
    void RequireRecordingPicture(const AVFrame& picture) const;

    RecordingSettings m_settings;
    RecordingGeometry m_geometry;
    CodecContextPtr m_codec;           // null for uncompressed frames
};

}  // namespace Corvane::Video::detail
