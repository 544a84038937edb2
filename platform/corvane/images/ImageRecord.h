// One image in the SDK's binary files (raw image files and image list files): every field
// of the image, then its pixel bytes. The layout is described in ImageFileFormats.md.
#pragma once

#include "Corvane/Image.h"
#include "images/BinaryStream.h"

namespace Corvane::detail {

void WriteImageRecord(BinaryWriter& out, const IImage& image);
ImagePtr ReadImageRecord(BinaryReader& in);

}  // namespace Corvane::detail
