// The chunk data a camera appended to an image (exposure, gain, counters, CRC, inference...).
#pragma once

#include <cstdint>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/GenApi/INodeMap.h"

namespace Corvane {

class InferenceBoundingBoxResult;

// Every getter returns the value of one chunk of the frame. A chunk the frame does not carry
// (the camera had it disabled, or does not know it) raises CORVANE_ERR_NOT_AVAILABLE; chunk
// data refused as a whole (a block running past the payload, a value of the wrong size, a CRC
// that does not match the image) raises CORVANE_ERR_PARSING_CHUNK_DATA; the chunk data of an
// image that was released raises CORVANE_ERR_INVALID_BUFFER.
class CORVANE_API IChunkData {
public:
    virtual ~IChunkData() {}

    // Black level, in percent of full scale.
    virtual double GetBlackLevel() const = 0;
    virtual double GetCompressionRatio() const = 0;
    // Exposure time, in microseconds.
    virtual double GetExposureTime() const = 0;
    // Gain, in dB.
    virtual double GetGain() const = 0;
    // Confidence of the inference result, 0 to 1.
    virtual double GetInferenceConfidence() const = 0;
    virtual double GetScan3dAxisMax() const = 0;
    virtual double GetScan3dAxisMin() const = 0;
    virtual double GetScan3dCoordinateOffset() const = 0;
    virtual double GetScan3dCoordinateReferenceValue() const = 0;
    virtual double GetScan3dCoordinateScale() const = 0;
    virtual double GetScan3dInvalidDataValue() const = 0;
    virtual double GetScan3dTransformValue() const = 0;
    // Value of the selected timer, in microseconds.
    virtual double GetTimerValue() const = 0;

    // CRC-32 (zlib's polynomial) of the image bytes.
    virtual int64_t GetCRC() const = 0;
    virtual int64_t GetCompressionMode() const = 0;
    virtual int64_t GetCounterValue() const = 0;
    virtual int64_t GetEncoderValue() const = 0;
    // Line states at the end of the exposure, one bit per line.
    virtual int64_t GetExposureEndLineStatusAll() const = 0;
    virtual int64_t GetFrameID() const = 0;
    // Height of the image, in pixels.
    virtual int64_t GetHeight() const = 0;
    // Bytes of the image chunk.
    virtual int64_t GetImage() const = 0;
    virtual int64_t GetInferenceFrameId() const = 0;
    // Class ID the inference found most confidently (-1: nothing found).
    virtual int64_t GetInferenceResult() const = 0;
    virtual int64_t GetLinePitch() const = 0;
    // Line states when the frame was sent, one bit per line.
    virtual int64_t GetLineStatusAll() const = 0;
    // Region of interest, in pixels.
    virtual int64_t GetOffsetX() const = 0;
    virtual int64_t GetOffsetY() const = 0;
    virtual int64_t GetPartSelector() const = 0;
    virtual int64_t GetPixelDynamicRangeMax() const = 0;
    virtual int64_t GetPixelDynamicRangeMin() const = 0;
    virtual int64_t GetScanLineSelector() const = 0;
    virtual int64_t GetSequencerSetActive() const = 0;
    virtual int64_t GetSerialDataLength() const = 0;
    virtual int64_t GetStreamChannelID() const = 0;
    // Device clock at the end of the exposure, in nanoseconds.
    virtual int64_t GetTimestamp() const = 0;
    virtual int64_t GetTimestampLatchValue() const = 0;
    virtual int64_t GetTransferBlockID() const = 0;
    virtual int64_t GetTransferQueueCurrentBlockCount() const = 0;
    // Width of the image, in pixels.
    virtual int64_t GetWidth() const = 0;

    // The boxes of the on-camera inference, parsed (a copy).
    virtual InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const = 0;

    // Writes the chunk values into the node map's chunk features (ChunkExposureTime, ...), so
    // that reading them gives this frame's values; features the map does not have, and chunks
    // the frame does not carry, are left alone. Raises as the getters do for refused or
    // released chunk data.
    virtual void SetChunks(GenApi::INodeMap& pNodeMap) = 0;

protected:
    IChunkData() {}
};

}  // namespace Corvane
