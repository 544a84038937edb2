// What the camera's automatic controls learn from one rendered frame.
#pragma once

#include <array>

namespace Corvane::detail {

struct SceneMeasurement {
    bool valid = false;
    double meanLevel = 0;  // delivered luma, fraction of full scale
    // Red, green, blue of the scene's grey patch before white balance (fractions of full
    // scale); the whole frame's when the region of interest misses the patch.
    std::array<double, 3> greyPatch{};
    // The settings the frame was rendered with.
    double exposureTimeUs = 0, gainDb = 0;
};

}  // namespace Corvane::detail
