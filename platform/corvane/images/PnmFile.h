// Netpbm grey (PGM) and colour (PPM) images: binary and plain text, 8 or 16 bits per sample.
#pragma once

#include <string>

#include "Corvane/Image.h"

namespace Corvane::detail {

ImagePtr ReadPnm(const std::string& fileName);
// PGM takes one-channel unpacked images, PPM RGB8/BGR8/RGB16-style images.
void WritePnm(const IImage& image, const std::string& fileName, bool colour);

}  // namespace Corvane::detail
