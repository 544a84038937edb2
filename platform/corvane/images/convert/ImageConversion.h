// Conversions between image objects: the destination takes the converted pixels (in its own
// memory when that is large enough and not a stream's buffer) and the source's metadata.
#pragma once

#include "Corvane/Image.h"
#include "Corvane/ImageList.h"

namespace Corvane::detail::convert {

void ConvertImage(const IImage& source, Image& destination, PixelFormatEnums format,
                  ColorProcessingAlgorithm algorithm, unsigned threads);

// The image of an image list: its only image, or the red, green and blue planes of one
// frame (R, G and B formats of one size) combined into one colour image.
ImagePtr CombineImageList(const ImageList& list, unsigned threads);

// Gamma correction of every colour sample: out = full * (in / full)^(1 / gamma), or
// ^gamma when `inverse`; alpha is kept. Unpacked integer formats only.
void ApplyGamma(const IImage& source, Image& destination, float gamma, bool inverse, unsigned threads);

}  // namespace Corvane::detail::convert
