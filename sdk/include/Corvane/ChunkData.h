// The SDK's chunk data: a parsed copy of the chunks of one frame.
#pragma once

#include <memory>

#include "Corvane/IChunkData.h"
#include "Corvane/InferenceBoundingBoxResult.h"

namespace Corvane {

namespace detail {
class ChunkSource;
}

class CORVANE_API ChunkData : public IChunkData {
public:
    // Chunk data without chunks: every getter raises CORVANE_ERR_NOT_AVAILABLE.
    ChunkData();
    // An independent copy; it stays valid after the source's image is released. Copying the
    // chunk data of a released image raises CORVANE_ERR_INVALID_BUFFER.
    ChunkData(const ChunkData& src);
    ChunkData& operator=(const ChunkData& src);
    ~ChunkData() override;

    double GetBlackLevel() const override;
    double GetCompressionRatio() const override;
    double GetExposureTime() const override;
    double GetGain() const override;
    double GetInferenceConfidence() const override;
    double GetScan3dAxisMax() const override;
    double GetScan3dAxisMin() const override;
    double GetScan3dCoordinateOffset() const override;
    double GetScan3dCoordinateReferenceValue() const override;
    double GetScan3dCoordinateScale() const override;
    double GetScan3dInvalidDataValue() const override;
    double GetScan3dTransformValue() const override;
    double GetTimerValue() const override;
    int64_t GetCRC() const override;
    int64_t GetCompressionMode() const override;
    int64_t GetCounterValue() const override;
    int64_t GetEncoderValue() const override;
    int64_t GetExposureEndLineStatusAll() const override;
    int64_t GetFrameID() const override;
    int64_t GetHeight() const override;
    int64_t GetImage() const override;
    int64_t GetInferenceFrameId() const override;
    int64_t GetInferenceResult() const override;
    int64_t GetLinePitch() const override;
    int64_t GetLineStatusAll() const override;
    int64_t GetOffsetX() const override;
    int64_t GetOffsetY() const override;
    int64_t GetPartSelector() const override;
    int64_t GetPixelDynamicRangeMax() const override;
    int64_t GetPixelDynamicRangeMin() const override;
    int64_t GetScanLineSelector() const override;
    int64_t GetSequencerSetActive() const override;
    int64_t GetSerialDataLength() const override;
    int64_t GetStreamChannelID() const override;
    int64_t GetTimestamp() const override;
    int64_t GetTimestampLatchValue() const override;
    int64_t GetTransferBlockID() const override;
    int64_t GetTransferQueueCurrentBlockCount() const override;
    int64_t GetWidth() const override;
    InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const override;
    void SetChunks(GenApi::INodeMap& pNodeMap) override;

#ifndef SWIG
    // The chunk data an image hands out: it follows the image's source (parsed again when the
    // image changes, refused once it is released).
    explicit ChunkData(std::shared_ptr<detail::ChunkSource> source);
    detail::ChunkSource& Source() const { return *m_source; }
#endif

private:
    std::shared_ptr<detail::ChunkSource> m_source;
};

}  // namespace Corvane
