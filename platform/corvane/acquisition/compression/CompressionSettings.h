// Whether the camera compresses its frames before sending them (ImageCompressionMode).
#pragma once

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

struct CompressionSettings {
    ImageCompressionModeEnums mode = ImageCompressionMode_Off;

    bool Lossless() const { return mode == ImageCompressionMode_Lossless; }
    bool operator==(const CompressionSettings&) const = default;
};

}  // namespace Corvane::detail
