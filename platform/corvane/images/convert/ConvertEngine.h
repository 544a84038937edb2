// The conversion engine: pixels of one format into another, driven by the pixel-format table.
// Every conversion reads the source, optionally demosaics, and writes the target, with the
// rows split across worker threads. Scratch memory is kept by the calling thread and reused,
// so converting frame after frame into the same destination allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Corvane/IImage.h"

namespace Corvane::detail::convert {

// Throws CORVANE_ERR_IM_NOT_SUPPORTED, naming both formats, unless `from` converts to `to`.
void CheckConvertible(PixelFormatEnums from, PixelFormatEnums to);

// The algorithm a conversion uses: DEFAULT becomes the process-wide default; values outside
// the enumeration are refused.
ColorProcessingAlgorithm ResolveAlgorithm(ColorProcessingAlgorithm algorithm);

// Converts `source` into `destination`, which holds width x height pixels of `target` with
// rows `destinationStride` bytes apart. `algorithm` is resolved.
void ConvertPixels(const PixelView& source, PixelFormatEnums target, ColorProcessingAlgorithm algorithm,
                   unsigned threads, uint8_t* destination, size_t destinationStride);

}  // namespace Corvane::detail::convert
