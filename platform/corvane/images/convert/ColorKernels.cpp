/*
 * Rearranges one row of pixels between channel counts and channel orders. Two nested switches,
 * ArrangeTyped for the input count and ArrangeFrom for the output count and order, turn the
 * run-time choices into template arguments, so the loop in Arrange has none left to make per
 * pixel. Both ArrangeRow overloads take this path, one for 8-bit and one for 16-bit samples.
 */
#include "images/convert/ColorKernels.h"

#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

template <class T, unsigned kIn, unsigned kOut, bool kBgr>
CORVANE_CONVERT_KERNEL void Arrange(const T* in, T* out, size_t width, T fullScale) {
    for (size_t x = 0; x < width; ++x) {
        const T* p = in + x * kIn;
        T* q = out + x * kOut;
        if constexpr (kOut == 1) {
            if constexpr (kIn == 1) {
                q[0] = p[0];
            } else {
                // The weights add up to 65536, so the largest 16-bit sum, 65536 * 65535 + 32768 =
                // 4294934528, still fits in 32 bits, and equal channels give their own value back.
                q[0] = T((19595u * p[0] + 38470u * p[1] + 7471u * p[2] + 32768u) >> 16);
            }
        } else {
            // Red, green and blue are read before any is written, so `in` and `out` may be the
            // same row when kIn equals kOut; Job::Decode relies on this.
            const T r = p[0], g = kIn == 1 ? p[0] : p[1], b = kIn == 1 ? p[0] : p[2];
            q[kBgr ? 2 : 0] = r;
            q[1] = g;
            q[kBgr ? 0 : 2] = b;
            if constexpr (kOut == 4) q[3] = kIn == 4 ? p[kIn == 4 ? 3 : 0] : fullScale;
        }
    }
}

template <class T, unsigned kIn>
void ArrangeFrom(const T* in, T* out, unsigned outChannels, bool bgr, size_t width, T fullScale) {
    switch (outChannels) {
        // Grey has no channel order, so `bgr` plays no part.
        case 1: Arrange<T, kIn, 1, false>(in, out, width, fullScale); return;
        case 3:
            bgr ? Arrange<T, kIn, 3, true>(in, out, width, fullScale) : Arrange<T, kIn, 3, false>(in, out, width, fullScale);
            return;
        default:
            bgr ? Arrange<T, kIn, 4, true>(in, out, width, fullScale) : Arrange<T, kIn, 4, false>(in, out, width, fullScale);
            return;
    }
}

template <class T>
void ArrangeTyped(const T* in, unsigned inChannels, T* out, unsigned outChannels, bool bgr, size_t width, T fullScale) {
    switch (inChannels) {
        case 1: ArrangeFrom<T, 1>(in, out, outChannels, bgr, width, fullScale); return;
        case 3: ArrangeFrom<T, 3>(in, out, outChannels, bgr, width, fullScale); return;
        default: ArrangeFrom<T, 4>(in, out, outChannels, bgr, width, fullScale); return;
    }
}

}  // namespace

void ArrangeRow(const uint8_t* in, unsigned inChannels, uint8_t* out, unsigned outChannels, bool bgr, size_t width) {
    ArrangeTyped<uint8_t>(in, inChannels, out, outChannels, bgr, width, 255);
}

void ArrangeRow(const uint16_t* in, unsigned inChannels, uint16_t* out, unsigned outChannels, bool bgr, size_t width,
                uint16_t fullScale) {
    ArrangeTyped<uint16_t>(in, inChannels, out, outChannels, bgr, width, fullScale);
}

}  // namespace Corvane::detail::convert
