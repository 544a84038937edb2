// An image list file from untrusted bytes; every pixel byte of every loaded image is read.
#include <cstddef>
#include <cstdint>

#include "Corvane/ImageList.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = fuzz::InputFile(data, size, ".cvil");
    fuzz::Refusable([&] {
        const Corvane::ImageList list = Corvane::ImageList::Load(file.c_str());
        for (size_t n = 0; n < list.GetSize(); ++n) {
            const Corvane::ImagePtr image = list.GetByIndex(static_cast<unsigned int>(n));
            const auto* pixels = static_cast<const volatile uint8_t*>(image->GetData());
            uint8_t sum = 0;
            for (size_t i = 0; pixels && i < image->GetBufferSize(); ++i) sum = static_cast<uint8_t>(sum + pixels[i]);
            (void)sum;
        }
    });
    return 0;
}
