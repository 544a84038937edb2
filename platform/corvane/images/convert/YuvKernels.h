// 8-bit YUV (Y'CbCr) rows to and from 8-bit RGB. The matrices are BT.601 full range (the
// YUV and plain YCbCr formats, as JPEG uses), BT.601 and BT.709 video range (the YCbCr601
// and YCbCr709 formats: luma 16-235, chroma 16-240). Pixels that share chroma take the
// same chroma when decoded; encoding gives them the rounded mean of their chroma.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/convert/ConvertFormat.h"

namespace Corvane::detail::convert {

// `width` pixels (a whole number of groups) into 3 or 4 samples a pixel, red or blue first.
void DecodeYuvRow(const uint8_t* in, const ConvertFormat& format, size_t width, uint8_t* out, unsigned channels,
                  bool bgr);
// `width` RGB pixels (3 samples each, red first) into the format's layout.
void EncodeYuvRow(const uint8_t* rgb, const ConvertFormat& format, size_t width, uint8_t* out);

}  // namespace Corvane::detail::convert
