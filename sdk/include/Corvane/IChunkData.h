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
    // Ratio of the uncompressed to the compressed size of the image.
    virtual double GetCompressionRatio() const = 0;
    // Exposure time, in microseconds.
    virtual double GetExposureTime() const = 0;
    // Gain, in dB.
    virtual double GetGain() const = 0;
    // Confidence of the inference result, 0 to 1.
    virtual double GetInferenceConfidence() const = 0;
    // Largest valid value of the selected 3D coordinate axis.
    virtual double GetScan3dAxisMax() const = 0;
    // Smallest valid value of the selected 3D coordinate axis.
    virtual double GetScan3dAxisMin() const = 0;
    // Offset added to the scaled pixel values of the selected 3D coordinate.
    virtual double GetScan3dCoordinateOffset() const = 0;
    // Value of the selected 3D coordinate reference (translation or rotation).
    virtual double GetScan3dCoordinateReferenceValue() const = 0;
    // Scale from the pixel values to the selected 3D coordinate.
    virtual double GetScan3dCoordinateScale() const = 0;
    // Pixel value that marks invalid 3D data.
    virtual double GetScan3dInvalidDataValue() const = 0;
    // Value of the selected element of the 3D transform matrix.
    virtual double GetScan3dTransformValue() const = 0;
    // Value of the selected timer, in microseconds.
    virtual double GetTimerValue() const = 0;

    // CRC-32 (zlib's polynomial) of the image bytes.
    virtual int64_t GetCRC() const = 0;
    // Compression mode of the image, as the integer value of its entry.
    virtual int64_t GetCompressionMode() const = 0;
    // Value of the selected counter.
    virtual int64_t GetCounterValue() const = 0;
    // Value of the selected encoder's position counter.
    virtual int64_t GetEncoderValue() const = 0;
    // Line states at the end of the exposure, one bit per line.
    virtual int64_t GetExposureEndLineStatusAll() const = 0;
    // ID of the frame, counted by the camera.
    virtual int64_t GetFrameID() const = 0;
    // Height of the image, in pixels.
    virtual int64_t GetHeight() const = 0;
    // Bytes of the image chunk.
    virtual int64_t GetImage() const = 0;
    // ID of the frame the inference result belongs to.
    virtual int64_t GetInferenceFrameId() const = 0;
    // Class ID the inference found most confidently (-1: nothing found).
    virtual int64_t GetInferenceResult() const = 0;
    // Bytes from the start of one line of the image to the start of the next.
    virtual int64_t GetLinePitch() const = 0;
    // Line states when the frame was sent, one bit per line.
    virtual int64_t GetLineStatusAll() const = 0;
    // Region of interest, in pixels.
    virtual int64_t GetOffsetX() const = 0;
    // Vertical offset of the region of interest, in pixels.
    virtual int64_t GetOffsetY() const = 0;
    // Index of the part of a multi-part payload this chunk data describes.
    virtual int64_t GetPartSelector() const = 0;
    // Largest pixel value the image can hold.
    virtual int64_t GetPixelDynamicRangeMax() const = 0;
    // Smallest pixel value the image can hold.
    virtual int64_t GetPixelDynamicRangeMin() const = 0;
    // Index of the scan line the chunk data describes.
    virtual int64_t GetScanLineSelector() const = 0;
    // Index of the sequencer set that was active for the frame.
    virtual int64_t GetSequencerSetActive() const = 0;
    // Length in bytes of the serial data received with the frame.
    virtual int64_t GetSerialDataLength() const = 0;
    // ID of the stream channel that carried the frame.
    virtual int64_t GetStreamChannelID() const = 0;
    // Device clock at the end of the exposure, in nanoseconds.
    virtual int64_t GetTimestamp() const = 0;
    // Device clock value latched by the last timestamp latch command.
    virtual int64_t GetTimestampLatchValue() const = 0;
    // ID of the block, counted by the transfer control.
    virtual int64_t GetTransferBlockID() const = 0;
    // Blocks waiting in the camera's transfer queue.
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
