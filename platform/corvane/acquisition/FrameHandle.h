// A filled stream buffer as the engine hands it out: where the pixels are and what they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvaneDefs.h"
#include "acquisition/pipeline/SceneMeasurement.h"

namespace Corvane::detail {

struct FrameInfo {
    // Counts every frame the sensor started since the acquisition began, from 0; a gap
    // between two delivered frames means frames were lost or dropped in between.
    uint64_t frameId = 0;
    // Device clock (ns) at the end of the exposure.
    uint64_t timestampNs = 0;
    uint64_t streamIndex = 0;
    ImageStatus status = IMAGE_NO_ERROR;
    PixelFormatEnums pixelFormat = PixelFormat_Mono8;
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    size_t payloadSize = 0;
    size_t compressedBytes = 0;  // bytes of the compressed image in the payload (0: plain pixels)
    SceneMeasurement measurement;  // for the camera's automatic controls
};

struct FrameHandle {
    static constexpr size_t kNone = size_t(-1);
    size_t buffer = kNone;  // index in the stream's buffer pool
    uint64_t ticket = 0;    // tells this hand-out of the buffer from earlier ones
    uint8_t* data = nullptr;
    size_t bufferSize = 0;  // bytes of the buffer (at least payloadSize)
    bool userBuffer = false;
    FrameInfo info;

    explicit operator bool() const { return buffer != kNone; }
};

// Memory the application gives the stream instead of letting it allocate (user buffers).
struct UserBuffer {
    void* data = nullptr;
    size_t size = 0;
};

}  // namespace Corvane::detail
