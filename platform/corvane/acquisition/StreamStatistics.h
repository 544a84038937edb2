// Snapshot of a stream's counters. Counters restart at every acquisition start; the buffer
// numbers describe the pool right now.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail {

struct StreamStatistics {
    uint64_t started = 0;          // frames the sensor began (every frame ID handed out)
    uint64_t received = 0;         // frames written completely into a buffer and queued
    uint64_t delivered = 0;        // frames handed to the consumer by GetNext
    uint64_t lost = 0;             // frames that found no buffer to be written into
    uint64_t dropped = 0;          // queued frames the handling mode discarded or overwrote
    uint64_t incomplete = 0;       // frames delivered with a status other than IMAGE_NO_ERROR
    uint64_t underruns = 0;        // times the producer found no free buffer
    uint64_t triggersIgnored = 0;  // software triggers that came while a frame was in progress
    size_t announcedBuffers = 0;
    size_t inputBuffers = 0;   // free, waiting to be filled
    size_t outputBuffers = 0;  // filled, waiting for GetNext
    size_t buffersInUse = 0;   // handed to the consumer, not yet released
};

}  // namespace Corvane::detail
