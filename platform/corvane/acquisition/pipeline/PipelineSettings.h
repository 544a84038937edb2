// The camera's image processing after the analog chain, as the node map sets it. The default
// value is neutral: every stage off or at its identity, and a neutral pipeline costs nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

struct PipelineSettings {
    static constexpr size_t kLutSize = 4096;  // 12-bit user LUT: index = sample >> 4

    // Multipliers of the red, green and blue channels (green stays 1).
    std::array<double, 3> balanceRatio{1.0, 1.0, 1.0};
    bool gammaEnable = false;
    double gamma = 1.0;  // out = full * (in / full) ^ gamma
    bool lutEnable = false;
    std::vector<uint16_t> lut;  // kLutSize entries 0..4095; empty is the identity
    bool colorTransformationEnable = false;
    // Row-major 3 x 3 gains, then the three offsets in fractions of full scale.
    std::array<double, 12> colorTransformation{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bool saturationEnable = false;
    double saturation = 1.0;
    bool sharpeningEnable = false;
    double sharpening = 0.0;           // -1 (the blurred image) .. 1
    double sharpeningThreshold = 0.0;  // fraction of full scale a detail must exceed
    bool defectCorrection = false;
    DefectCorrectionModeEnums defectCorrectionMode = DefectCorrectionMode_Average;

    bool operator==(const PipelineSettings&) const = default;
};

// Throws CORVANE_ERR_INVALID_PARAMETER naming the value that is out of range.
void ValidatePipeline(const PipelineSettings& settings);

}  // namespace Corvane::detail
