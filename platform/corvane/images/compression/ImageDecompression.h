// Images whose payload the camera compressed losslessly: the first reading of their pixels
// decompresses the payload, and the pixels are kept with the image until its payload changes
// (release, reset, copy over it). Kept rather than decompressed at every reading: an image is
// typically read several times (array, conversion, statistics) and decompressing costs far
// more than the memory of one frame while the image is held.
#pragma once

#include "Corvane/IImage.h"
#include "images/ImageState.h"

namespace Corvane::detail::compression {

// Payload types whose images are in the layout of CompressedLayout.h.
bool IsLosslessPayload(PayloadTypeInfoIDs type);

// With state.mutex held: decompresses a lossless payload into state.decompressed on up to
// `threads` threads, unless that is done already (nothing for other images). Throws
// CORVANE_ERR_IM_DECOMPRESSION for corrupt or truncated data; the image stays as it was.
void EnsureDecompressed(ImageState& state, unsigned threads);

// With state.mutex held: `payload` (the view of the image's own bytes) as the view of its
// pixels: decompressed for a lossless payload, marked `encoded` for a compressed payload the
// SDK does not decompress, unchanged otherwise.
PixelView PixelsOf(ImageState& state, PixelView payload, bool compressed, unsigned threads);

}  // namespace Corvane::detail::compression
