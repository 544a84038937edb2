// Samples in and out of their stored form, and bit-depth changes. Every row function takes
// the number of samples (pixels times channels) and touches exactly the bytes they occupy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/convert/ConvertFormat.h"

namespace Corvane::detail::convert {

// Bytes `count` samples of `bits` occupy in that storage.
size_t StoredBytes(Storage storage, unsigned bits, size_t count);

// One row of stored samples into 16-bit values of the same depth.
void UnpackRow(const uint8_t* in, Storage storage, unsigned bits, size_t count, uint16_t* out);
// 16-bit values (`bits` significant) into their stored form.
void PackRow(const uint16_t* in, Storage storage, unsigned bits, size_t count, uint8_t* out);

// Depth changes. Widening repeats the top bits into the new low bits, so zero and full scale
// stay zero and full scale (8 to 16 bits is exactly v * 257); narrowing rounds to nearest:
// round(v * (2^to - 1) / (2^from - 1)).
void RescaleRow(const uint16_t* in, unsigned from, uint16_t* out, unsigned to, size_t count);
void NarrowRow(const uint16_t* in, unsigned from, uint8_t* out, size_t count);  // to 8 bits
void WidenRow(const uint8_t* in, uint16_t* out, unsigned to, size_t count);     // from 8 bits

// Mono12p (and every 12-bit LSB-packed row) straight to 16-bit full scale.
void Unpack12pTo16(const uint8_t* in, size_t count, uint16_t* out);

}  // namespace Corvane::detail::convert
