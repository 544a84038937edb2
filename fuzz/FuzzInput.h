// What the fuzz targets share: the input as a temporary file for readers that take a file
// name, and the rule that only Corvane::Exception may leave the SDK.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Corvane/Exception.h"

namespace fuzz {

// The input written to a file of this process; the same name on every call.
inline const std::string& InputFile(const uint8_t* data, size_t size, const char* extension) {
    static const std::string name =
        std::string(P_tmpdir) + "/tervolo-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return name;
}

// Runs f; a Corvane::Exception is the SDK refusing the input, anything else escapes and is
// reported by the fuzzer as a fault.
template <class F>
void Refusable(F&& f) {
    try {
        f();
    } catch (const Corvane::Exception&) {
    }
}

}  // namespace fuzz
