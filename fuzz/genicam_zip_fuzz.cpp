// A ZIP archive holding a description, from untrusted bytes.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "genapi/XmlDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Refusable([&] { (void)Corvane::GenApi::impl::ExtractXmlFromZipData(data, size, "fuzz"); });
    return 0;
}
