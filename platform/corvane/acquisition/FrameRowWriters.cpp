/*
 * Writes rows of prepared samples into a stream buffer, either as they are or with noise added.
 * AddNoise8, AddNoise16 and Copy share one plan: a short head until dst reaches a 16-byte
 * boundary, whole vectors stored through Put, then the remaining samples. The index x is handed
 * from step to step, so every sample is written once. The scalar and vector forms give equal
 * values, so where a buffer starts does not change the picture. Only dst gets aligned; the sources
 * may start anywhere.
 */
#include "acquisition/FrameRowWriters.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
// Without SSE2 this stays undefined and #if reads it as 0: the plain loops then do whole rows and
// `to` has no effect.
#define CORVANE_STREAMING_STORES 1
#endif

namespace Corvane::detail::writers {
namespace {

// Adds before it subtracts and clamps after each step, as the vector form does: 250 with up 10
// gives 255, 3 with down 5 gives 0.
inline uint8_t Noisy8(uint8_t s, uint8_t up, uint8_t down) {
    if (s == 255) return 255;
    const unsigned v = s + up > 255u ? 255u : s + up;
    return uint8_t(v > down ? v - down : 0);
}

// Works on single bytes, so neither pointer needs to be aligned. A sample at or above max is
// returned unchanged, even when it exceeds max.
inline void Noisy16(const uint8_t* in, int16_t noise, uint16_t max, uint8_t* out) {
    const int32_t s = int32_t(in[0] | in[1] << 8);
    const int32_t v = s + noise;
    const int32_t c = s >= max ? s : v < 0 ? 0 : v > max ? max : v;
    out[0] = uint8_t(c);
    out[1] = uint8_t(c >> 8);
}

#if CORVANE_STREAMING_STORES
constexpr size_t kVector = 16, kLine = 64;

// Samples before the first aligned vector of dst (stores of whole vectors must be aligned).
inline size_t HeadSamples(const uint8_t* dst, size_t sampleBytes, size_t n) {
    const size_t misaligned = reinterpret_cast<uintptr_t>(dst) % kVector;
    // At 5 bytes past a boundary 11 single bytes come first. With 2-byte samples 11 / 2 = 5 of
    // them end at 15, still unaligned, which is why AddNoise16 tests the address again.
    const size_t head = misaligned ? (kVector - misaligned) / sampleBytes : 0;
    return head < n ? head : n;
}

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// An aligned vector to `p`. Demoting a line is a hint: processors without the instruction
// execute its encoding as a no-op.
template <Destination to>
inline void Put(uint8_t* p, __m128i v) {
    if constexpr (to == Destination::Memory) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
        // Waits for the last 16 bytes of a 64-byte line, so that a line is demoted once and after
        // it is filled.
        if (reinterpret_cast<uintptr_t>(p) % kLine == kLine - kVector) asm volatile("cldemote %0" : : "m"(*p));
    }
}

template <Destination to>
size_t AddNoise8Vectors(const uint8_t* src, const uint8_t* up, const uint8_t* down, uint8_t* dst, size_t x, size_t n) {
    const __m128i full = _mm_set1_epi8(-1);
    for (; x + kVector <= n; x += kVector) {
        const __m128i s = Load(src + x);
        const __m128i v = _mm_subs_epu8(_mm_adds_epu8(s, Load(up + x)), Load(down + x));
        // The comparison gives 0xFF where the sample was 255, and the OR restores that value
        // whatever the noise took away.
        Put<to>(dst + x, _mm_or_si128(v, _mm_cmpeq_epi8(s, full)));
    }
    return x;
}

// Little-endian words load as they are on this architecture. The noise is split into its
// positive and negative parts so that unsigned saturating arithmetic does the clamping.
template <Destination to>
size_t AddNoise16Vectors(const uint8_t* src, const int16_t* noise, uint16_t max, uint8_t* dst, size_t x, size_t n) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(int16_t(max));
    for (; x + kVector / 2 <= n; x += kVector / 2) {
        const __m128i s = Load(src + 2 * x), k = Load(noise + x);
        // At most one of the two parts is non-zero. -32768 has no positive counterpart in 16 bits
        // and would count as no noise, so the noise must stay at -32767 or above.
        const __m128i up = _mm_max_epi16(k, zero), down = _mm_max_epi16(_mm_sub_epi16(zero, k), zero);
        __m128i v = _mm_subs_epu16(_mm_adds_epu16(s, up), down);
        // The inner subtraction leaves just the excess: 1030 with max 1023 gives 7, and 1030 - 7 =
        // 1023.
        v = _mm_sub_epi16(v, _mm_subs_epu16(v, top));                              // min(v, max)
        const __m128i saturated = _mm_cmpeq_epi16(_mm_subs_epu16(top, s), zero);  // s >= max
        Put<to>(dst + 2 * x, _mm_or_si128(_mm_and_si128(saturated, s), _mm_andnot_si128(saturated, v)));
    }
    return x;
}

template <Destination to>
size_t CopyVectors(const uint8_t* src, uint8_t* dst, size_t x, size_t n) {
    for (; x + kVector <= n; x += kVector) Put<to>(dst + x, Load(src + x));
    return x;
}
#endif

}  // namespace

void AddNoise8(const uint8_t* src, const uint8_t* up, const uint8_t* down, uint8_t* dst, size_t n, [[maybe_unused]] Destination to) {
    size_t x = 0;
#if CORVANE_STREAMING_STORES
    for (const size_t head = HeadSamples(dst, 1, n); x < head; ++x) dst[x] = Noisy8(src[x], up[x], down[x]);
    x = to == Destination::Memory ? AddNoise8Vectors<Destination::Memory>(src, up, down, dst, x, n)
                                  : AddNoise8Vectors<Destination::SharedCache>(src, up, down, dst, x, n);
#endif
    for (; x < n; ++x) dst[x] = Noisy8(src[x], up[x], down[x]);
}

// n counts samples, not bytes, so the byte offsets into src and dst are 2 * x.
void AddNoise16(const uint8_t* src, const int16_t* noise, uint16_t max, uint8_t* dst, size_t n, [[maybe_unused]] Destination to) {
    size_t x = 0;
#if CORVANE_STREAMING_STORES
    for (const size_t head = HeadSamples(dst, 2, n); x < head; ++x) Noisy16(src + 2 * x, noise[x], max, dst + 2 * x);
    if (reinterpret_cast<uintptr_t>(dst + 2 * x) % kVector == 0)  // an odd address never aligns
        x = to == Destination::Memory ? AddNoise16Vectors<Destination::Memory>(src, noise, max, dst, x, n)
                                      : AddNoise16Vectors<Destination::SharedCache>(src, noise, max, dst, x, n);
#endif
    for (; x < n; ++x) Noisy16(src + 2 * x, noise[x], max, dst + 2 * x);
}

void Copy(const uint8_t* src, uint8_t* dst, size_t n, [[maybe_unused]] Destination to) {
    if (n == 0) return;  // empty rows may come with null pointers, which memcpy must never see
    size_t x = 0;
#if CORVANE_STREAMING_STORES
    x = HeadSamples(dst, 1, n);
    // The head may be 0 bytes long. As with any memcpy, src and dst must not overlap.
    std::memcpy(dst, src, x);
    x = to == Destination::Memory ? CopyVectors<Destination::Memory>(src, dst, x, n)
                                  : CopyVectors<Destination::SharedCache>(src, dst, x, n);
#endif
    std::memcpy(dst + x, src + x, n - x);
}

void StoreFence() {
#if CORVANE_STREAMING_STORES
    // Non-temporal stores are weakly ordered: without the fence another core could see the
    // hand-over before the pixels.
    _mm_sfence();
#endif
}

}  // namespace Corvane::detail::writers
