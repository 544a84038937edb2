// An image file from untrusted bytes: the first byte picks the reader (PNM or the SDK's raw
// record); every pixel byte of a loaded image is read.
#include <cstddef>
#include <cstdint>

#include "Corvane/Image.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool raw = data[0] & 1;
    const std::string& file = fuzz::InputFile(data + 1, size - 1, raw ? ".raw" : ".pgm");
    fuzz::Refusable([&] {
        const Corvane::ImagePtr image = Corvane::Image::Load(file.c_str(), raw ? Corvane::RAW : Corvane::PGM);
        const auto* pixels = static_cast<const volatile uint8_t*>(image->GetData());
        uint8_t sum = 0;
        for (size_t i = 0; pixels && i < image->GetBufferSize(); ++i) sum = static_cast<uint8_t>(sum + pixels[i]);
        (void)sum;
    });
    return 0;
}
