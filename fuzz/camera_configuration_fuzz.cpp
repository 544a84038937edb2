// A virtual-camera configuration file from untrusted bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "devices/DeviceRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with an explicit length, so a zero byte inside the input reaches the parser instead of
    // ending the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Refusable([&] { (void)Corvane::detail::ParseCameraConfiguration(text, "fuzz"); });
    return 0;
}
