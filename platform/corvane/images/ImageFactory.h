// How the platform's streams turn a frame buffer into an image.
#pragma once

#include <functional>

#include "Corvane/ImagePtr.h"
#include "images/ImageState.h"

namespace Corvane::detail {

// An image over a frame buffer, used in place. `pixels.size` must cover geometry.ImageBytes()
// (or `compressedSize` for a compressed payload); `pixels.owner` keeps the buffer alive for as
// long as the image exists. `onRelease` runs once, on the first of Release() and the image's
// destruction, to give the buffer back to the stream; until then IsInUse() is true.
ImagePtr MakeFrameImage(const ImageGeometry& geometry, const ImageMetadata& metadata, PixelStorage pixels,
                        std::function<void()> onRelease, size_t compressedSize = 0);

}  // namespace Corvane::detail
