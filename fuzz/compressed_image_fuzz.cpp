// A losslessly compressed image from untrusted bytes: its pixels read, converted and measured.
// The geometry comes from the bytes' own header when they have one (so the fuzzer reaches the
// bands), capped so that one input never asks for much memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Corvane/Image.h"
#include "Corvane/ImageStatistics.h"
#include "FuzzInput.h"

namespace {

uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // An exactly sized copy, so that a read past the payload is a read past the allocation.
    std::unique_ptr<uint8_t[]> payload(new uint8_t[size]);
    std::memcpy(payload.get(), data, size);
    size_t width = 64, height = 16;
    if (size >= 16) {
        const uint32_t w = Read32(data + 8), h = Read32(data + 12);
        if (w >= 1 && w <= 4096 && h >= 1 && h <= 1024) width = w, height = h;
    }
    fuzz::Refusable([&] {
        Corvane::ImagePtr image = Corvane::Image::Create(width, height, 0, 0, Corvane::PixelFormat_Mono8, payload.get(),
                                                         Corvane::PAYLOAD_TYPE_LOSSLESS_COMPRESSED, size);
        fuzz::Refusable([&] { (void)image->ViewPixels(); });
        fuzz::Refusable([&] {
            Corvane::ImagePtr converted = Corvane::Image::Create();
            image->Convert(converted, Corvane::PixelFormat_Mono16);
        });
        fuzz::Refusable([&] {
            Corvane::ImageStatistics statistics;
            image->CalculateStatistics(statistics);
        });
    });
    return 0;
}
