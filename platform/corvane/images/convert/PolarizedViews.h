// Polarised sensors: every 2 x 2 block holds four polariser angles, 90 and 45 degrees on its
// first row, 135 and 0 on its second (on a polarised Bayer sensor each colour of the Bayer cell
// is such a block). A quadrant view is the half-size image of one angle: monochrome for a
// polarised sensor, a BayerRG mosaic for a polarised Bayer one. The full-size monochrome view
// is the ordinary conversion to a Mono format.
#pragma once

#include "Corvane/Image.h"

namespace Corvane::detail::convert {

enum class PolarizationAngle { I0 = 0, I45 = 1, I90 = 2, I135 = 3 };

// The format of a quadrant view: the source's depth, unpacked (Polarized12p gives Mono12).
PixelFormatEnums QuadrantFormat(PixelFormatEnums polarised);

// Writes one angle's samples into `destination` (reset to half the width and height).
void ExtractQuadrant(const IImage& source, Image& destination, PolarizationAngle angle);

}  // namespace Corvane::detail::convert
