// 16 pixels of three 8-bit planes interleaved into 48 bytes with byte shuffles (SSSE3),
// for kernels built for AVX2-capable processors.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace Corvane::detail::convert::simd {

// Shuffle masks: output vector v, source plane p; -128 zeroes a byte.
constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> kInterleaveMasks = [] {
    std::array<std::array<std::array<int8_t, 16>, 3>, 3> masks{};
    for (int v = 0; v < 3; ++v)
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 16; ++k) {
                const int byte = 16 * v + k;
                masks[v][p][k] = byte % 3 == p ? int8_t(byte / 3) : int8_t(-128);
            }
    return masks;
}();

__attribute__((target("avx2"))) inline void Interleave3(__m128i a, __m128i b, __m128i c, uint8_t* out) {
    const __m128i planes[3] = {a, b, c};
    for (int v = 0; v < 3; ++v) {
        __m128i result = _mm_setzero_si128();
        for (int p = 0; p < 3; ++p)
            result = _mm_or_si128(result, _mm_shuffle_epi8(planes[p], _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                                            kInterleaveMasks[v][p].data()))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * v), result);
    }
}

// Two groups of 16 pixels at once, one in each 128-bit half: 96 bytes.
__attribute__((target("avx2"))) inline void Interleave3x2(__m256i a, __m256i b, __m256i c, uint8_t* out) {
    const __m256i planes[3] = {a, b, c};
    for (int v = 0; v < 3; ++v) {
        __m256i result = _mm256_setzero_si256();
        for (int p = 0; p < 3; ++p)
            result = _mm256_or_si256(result, _mm256_shuffle_epi8(planes[p], _mm256_broadcastsi128_si256(_mm_loadu_si128(
                                                                                 reinterpret_cast<const __m128i*>(
                                                                                     kInterleaveMasks[v][p].data())))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * v), _mm256_castsi256_si128(result));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * v), _mm256_extracti128_si256(result, 1));
    }
}

}  // namespace Corvane::detail::convert::simd

#define CORVANE_CONVERT_HAS_SIMD 1
#endif
