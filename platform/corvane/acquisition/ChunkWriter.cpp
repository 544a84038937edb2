/*
 * Works out how many bytes the chunks add to a frame and writes them behind the image.
 * ChunkPayloadBytes and WriteChunks test the same settings in parallel: what the first counts, the
 * second appends, so a chunk added to one must be added to the other or the announced and written
 * sizes part ways. Both walk kValueChunks for the plain values and treat compression, CRC and
 * detector results apart. Values come from the settings, the frame's own record and the device
 * registers.
 */
#include "acquisition/ChunkWriter.h"

#include <algorithm>
#include <limits>

#include "acquisition/DiscDetector.h"
#include "acquisition/PixelLayout.h"
#include "core/Crc32.h"
#include "images/PixelFormatInfo.h"
#include "images/chunks/ChunkLayout.h"

namespace Corvane::detail {
namespace {

// The value chunks the camera can send, in the order it sends them.
constexpr ChunkKind kValueChunks[] = {
    ChunkKind::FrameID,      ChunkKind::OffsetX,       ChunkKind::OffsetY,
    ChunkKind::Width,        ChunkKind::Height,        ChunkKind::ExposureTime,
    ChunkKind::Gain,         ChunkKind::BlackLevel,    ChunkKind::PixelFormat,
    ChunkKind::Timestamp,    ChunkKind::SequencerSetActive, ChunkKind::ExposureEndLineStatusAll,
    ChunkKind::LineStatusAll, ChunkKind::CounterValue, ChunkKind::TimerValue,
    ChunkKind::EncoderValue,
};


// Room for the header and the largest number of boxes, 3, whether or not they are found.
constexpr size_t kInferenceBlockData =
    InferenceBoundingBoxResult::kHeaderBytes + kMaxDetectorBoxes * size_t(InferenceBoundingBoxResult::kBoxBytes);

bool Enabled(const ChunkSettings& c, ChunkKind kind) { return c.enabled[static_cast<size_t>(kind)]; }

}  // namespace

size_t ChunkPayloadBytes(const AcquisitionSettings& settings) {
    const ChunkSettings& c = settings.chunks;
    if (!c.active) return 0;
    size_t bytes = kChunkTrailerBytes;  // the image block's trailer
    for (ChunkKind kind : kValueChunks)
        if (Enabled(c, kind)) bytes += ChunkBlockBytes(kChunkValueBytes);
    if (Enabled(c, ChunkKind::CRC)) bytes += ChunkBlockBytes(kChunkValueBytes);
    // Compression chunks follow the compression setting, not their enabled flags.
    if (settings.compression.Lossless()) bytes += 2 * ChunkBlockBytes(kChunkValueBytes);  // mode and ratio
    // Three single values (frame ID, result, confidence) and one block of boxes.
    if (c.detector) bytes += 3 * ChunkBlockBytes(kChunkValueBytes) + ChunkBlockBytes(kInferenceBlockData);
    return bytes;
}

size_t WriteChunks(const AcquisitionSettings& settings, const FrameInfo& frame, const ChunkDeviceValues& device,
                   size_t imageBytes, uint8_t* buffer, size_t bufferSize) {
    const ChunkSettings& c = settings.chunks;
    if (!c.active) return imageBytes;
    // The appender starts behind the image, and closing the image block first puts its trailer
    // straight after the pixels, ahead of the other chunks.
    ChunkAppender out(buffer, bufferSize, imageBytes);
    out.CloseBlock(ChunkKind::Image, imageBytes);
    for (ChunkKind kind : kValueChunks) {
        if (!Enabled(c, kind)) continue;
        switch (kind) {
            case ChunkKind::FrameID: out.AppendInt(kind, int64_t(frame.frameId)); break;
            case ChunkKind::OffsetX: out.AppendInt(kind, int64_t(frame.offsetX)); break;
            case ChunkKind::OffsetY: out.AppendInt(kind, int64_t(frame.offsetY)); break;
            case ChunkKind::Width: out.AppendInt(kind, int64_t(frame.width)); break;
            case ChunkKind::Height: out.AppendInt(kind, int64_t(frame.height)); break;
            // The frame's own exposure and gain (automatic control changes them frame by frame).
            case ChunkKind::ExposureTime:
                // Without a valid measurement the configured value stands in.
                out.AppendFloat(kind, frame.measurement.valid ? frame.measurement.exposureTimeUs : settings.exposureTimeUs);
                break;
            case ChunkKind::Gain:
                out.AppendFloat(kind, frame.measurement.valid ? frame.measurement.gainDb : settings.gainDb);
                break;
            case ChunkKind::BlackLevel: out.AppendFloat(kind, settings.blackLevelPercent); break;
            case ChunkKind::PixelFormat: out.AppendInt(kind, int64_t(PixelFormatInfoOf(frame.pixelFormat).deviceCode)); break;
            case ChunkKind::Timestamp: out.AppendInt(kind, int64_t(frame.timestampNs)); break;
            case ChunkKind::SequencerSetActive: out.AppendInt(kind, device.sequencerSetActive); break;
            case ChunkKind::ExposureEndLineStatusAll:
            case ChunkKind::LineStatusAll: out.AppendInt(kind, device.lineStatusAll); break;
            case ChunkKind::CounterValue: out.AppendInt(kind, device.counterValue); break;
            case ChunkKind::TimerValue: out.AppendFloat(kind, device.timerValueUs); break;
            case ChunkKind::EncoderValue: out.AppendInt(kind, device.encoderValue); break;
            default: break;
        }
    }
    if (settings.compression.Lossless()) {
        const size_t rawBytes = LayoutOf(frame.pixelFormat).FrameBytes(frame.width, frame.height);
        out.AppendInt(ChunkKind::CompressionMode, int64_t(settings.compression.mode));
        // Raw size over sent size: 3000 bytes sent as 1000 give 3.0. The lower bound of 1 keeps an
        // empty image from dividing by zero.
        out.AppendFloat(ChunkKind::CompressionRatio, double(rawBytes) / double(std::max<size_t>(imageBytes, 1)));
    }
    // Covers just the first imageBytes of the buffer, so no chunk data enters the sum.
    if (Enabled(c, ChunkKind::CRC)) out.AppendInt(ChunkKind::CRC, int64_t(Crc32(buffer, imageBytes)));
    if (c.detector) {
        const DetectorResult found = DetectDisc(settings, frame.frameId);
        out.AppendInt(ChunkKind::InferenceFrameId, int64_t(frame.frameId));
        out.AppendInt(ChunkKind::InferenceResult, found.result);
        out.AppendFloat(ChunkKind::InferenceConfidence, found.confidence);
        // Fixed room for the boxes; the count says how many are there.
        std::vector<uint8_t> boxes = InferenceBoundingBoxResult::Encode(found.boxes);
        // Zero padding keeps the block at the size ChunkPayloadBytes counted, even when no disc is
        // found.
        boxes.resize(kInferenceBlockData, 0);
        out.AppendBytes(ChunkKind::InferenceBoundingBoxResult, boxes.data(), boxes.size());
    }
    return out.Used();
}

}  // namespace Corvane::detail
