// One image waiting to be encoded, already in the recording's picture format and size, in
// reference-counted memory that the encoder can take without a copy.
#pragma once

#include <cstddef>

#include "FfmpegHandles.h"

namespace Corvane::Video::detail {

struct Frame {
    AvFramePtr picture;
    size_t bytes = 0;  // of pixels, for the queue's limit
    unsigned maximumFileSize = 0;  // the size limit when the frame was appended (0: none)
};

}  // namespace Corvane::Video::detail
