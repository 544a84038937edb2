#include "core/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace Corvane::detail {

uint32_t Crc32(const void* data, size_t size) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most what a uInt holds a call.
    while (size > 0) {
        const auto part = static_cast<uInt>(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, bytes, part);
        bytes += part;
        size -= part;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace Corvane::detail
