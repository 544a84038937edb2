// Appends the enabled chunks to a rendered frame, in the layout of images/chunks/ChunkLayout.h:
// the pixels (or the compressed image) become the image block, followed by one block per enabled
// chunk, the compression mode and ratio of a compressed frame, the CRC-32 of
// the pixels when it is enabled, and the detector's result when the camera runs one. The
// chunk bytes of a frame are the same for every frame of one acquisition, so PayloadSize is
// fixed: the inference block always has room for kMaxDetectorBoxes boxes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/FrameHandle.h"

namespace Corvane::detail {

// Values the device's other behaviours keep in their registers, read when the frame is sent.
struct ChunkDeviceValues {
    int64_t lineStatusAll = 0;
    int64_t counterValue = 0;
    double timerValueUs = 0.0;
    int64_t encoderValue = 0;
    int64_t sequencerSetActive = 0;
};

// Bytes the chunks add to each frame (0 without ChunkModeActive).
size_t ChunkPayloadBytes(const AcquisitionSettings& settings);

// Writes the chunks after the frame's `imageBytes` pixels; returns the payload's bytes.
// Throws CORVANE_ERR_BUFFER_TOO_SMALL when the buffer cannot hold them.
size_t WriteChunks(const AcquisitionSettings& settings, const FrameInfo& frame, const ChunkDeviceValues& device,
                   size_t imageBytes, uint8_t* buffer, size_t bufferSize);

}  // namespace Corvane::detail
