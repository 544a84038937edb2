// Bayer demosaicing: rows [begin, end) of a mosaic interpolated into full colour. Each
// algorithm lives in its own file; all read beyond the image edge as if mirrored about the
// edge pixel, which keeps the colour filter's phase.
#pragma once

#include <cstddef>

#include "Corvane/CorvaneDefs.h"
#include "images/convert/Samples.h"

namespace Corvane::detail::convert {

// `algorithm` is resolved (not DEFAULT); NO_COLOR_PROCESSING places each sample in its own
// channel and leaves the others zero.
void DemosaicRows(ColorProcessingAlgorithm algorithm, const Samples& mosaic, const ColorTarget& out, size_t begin,
                  size_t end);

// The algorithms, one per file.
void DemosaicRaw(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end);
void DemosaicNearest(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end, bool averageGreen);
void DemosaicBilinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end);
void DemosaicHqLinear(const Samples& mosaic, const ColorTarget& out, size_t begin, size_t end);
enum class GreenEstimate { EdgeSensing, Directional, WeightedDirectional, Homogeneous };
void DemosaicColorDifference(GreenEstimate green, const Samples& mosaic, const ColorTarget& out, size_t begin,
                             size_t end);

}  // namespace Corvane::detail::convert
