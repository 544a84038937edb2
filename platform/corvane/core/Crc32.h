// CRC-32 (the zlib / IEEE 802.3 polynomial) of a block of any size: chunk CRCs, the image's
// CRC check and the user-set files use the same sum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::detail {

uint32_t Crc32(const void* data, size_t size);

}  // namespace Corvane::detail
