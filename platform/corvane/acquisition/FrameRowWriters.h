// The loops that write a prepared frame into a stream buffer, with the stores chosen by who
// reads the frame next. StoreFence() must follow before another thread reads the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail::writers {

enum class Destination {
    // Past the caches (non-temporal stores): the frame waits in the queue, so caching it would
    // only cost a read of every line before its write and push the prepared scene out.
    Memory,
    // Through the cache, each line then handed to the cache level the cores share: a consumer
    // on another core is waiting for this frame and copies it from there.
    SharedCache
};

// dst[x] = clamp(src[x] + noise[x], 0, 255); saturated samples stay saturated (the signal
// they stand for lies beyond full scale, noise or not).
// The noise comes as its positive and its negative part: dst = src + up - down.
void AddNoise8(const uint8_t* src, const uint8_t* up, const uint8_t* down, uint8_t* dst, size_t n, Destination to);
// Little-endian words: dst[x] = clamp(src[x] + noise[x], 0, max), saturated samples kept.
void AddNoise16(const uint8_t* src, const int16_t* noise, uint16_t max, uint8_t* dst, size_t n, Destination to);
// dst[x] = src[x]
void Copy(const uint8_t* src, uint8_t* dst, size_t n, Destination to);
// Orders the writes above before any later store (the buffer's hand-over).
void StoreFence();

}  // namespace Corvane::detail::writers
