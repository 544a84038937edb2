// How the platform's streams turn a frame buffer into an image.
#pragma once

#include <functional>

#include "Corvane/ImagePtr.h"
#include "images/ImageState.h"

namespace Corvane::detail {

// An image over a frame buffer, used in place. `pixels.size` must cover geometry.ImageBytes()
// (or `compressedSize` for a compressed payload); `pixels.owner` keeps the buffer alive for as
// long as the image exists. `onRelease` runs once, to give the buffer back to the stream, when
// the image has let go of it (the first of Release(), a reset or reuse, destruction) and the
// last view of its pixels is gone; until the image lets go IsInUse() is true.
ImagePtr MakeFrameImage(const ImageGeometry& geometry, const ImageMetadata& metadata, PixelStorage pixels,
                        std::function<void()> onRelease, size_t compressedSize = 0);

}  // namespace Corvane::detail
