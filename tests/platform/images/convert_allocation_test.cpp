// Converting frame after frame into one destination allocates nothing once warmed up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "Corvane/Image.h"

// Sanitizer runtimes bring their own operator new: under them this count cannot be taken.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TERVOLO_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TERVOLO_SANITIZED 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};
}  // namespace

#ifndef TERVOLO_SANITIZED
// Every operator new of the process (the library's included) passes here.
void* operator new(size_t size) {
    if (g_counting) g_allocations++;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

using namespace Corvane;

TEST(ConvertAllocation, AReusedDestinationAllocatesNothing) {
#ifdef TERVOLO_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#endif
    const unsigned before = Image::GetNumDecompressionThreads();
    // One thread: which worker takes which band varies, and a worker makes its row buffers
    // the first time it takes one; the calling thread's buffers are what is measured here.
    Image::SetNumDecompressionThreads(1);
    std::vector<uint8_t> mosaic(640 * 480, 77), packed(640 * 480 * 3 / 2, 5), yuv(640 * 480 * 2, 128);
    struct Case { PixelFormatEnums from; void* data; PixelFormatEnums to; ColorProcessingAlgorithm algorithm; };
    const Case cases[] = {{PixelFormat_BayerRG8, mosaic.data(), PixelFormat_RGB8, BILINEAR},
                          {PixelFormat_BayerRG8, mosaic.data(), PixelFormat_BGRa8, HQ_LINEAR},
                          {PixelFormat_BayerRG8, mosaic.data(), PixelFormat_Mono8, EDGE_SENSING},
                          {PixelFormat_BayerRG12p, packed.data(), PixelFormat_RGB16, DIRECTIONAL_FILTER},
                          {PixelFormat_Mono12p, packed.data(), PixelFormat_Mono16, DEFAULT},
                          {PixelFormat_YUV422_8, yuv.data(), PixelFormat_RGB8, DEFAULT}};
    for (const Case& c : cases) {
        ImagePtr source = Image::Create(640, 480, 0, 0, c.from, c.data);
        ImagePtr destination = Image::Create();
        for (int warm = 0; warm < 2; ++warm) source->Convert(destination, c.to, c.algorithm);
        g_allocations = 0;
        g_counting = true;
        for (int frame = 0; frame < 5; ++frame) source->Convert(destination, c.to, c.algorithm);
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0u) << "from " << c.from << " to " << c.to;
    }
    Image::SetNumDecompressionThreads(before);
}
