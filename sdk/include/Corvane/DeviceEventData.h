// Records of the payloads that device events carry (little-endian, packed, as sent).
#pragma once

#include <cstdint>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

// EventExposureEnd: the frame whose exposure ended.
struct DeviceEventExposureEndData {
    // ID of the frame whose exposure ended.
    uint64_t frameID;
};

// EventInference: the class the on-camera inference found (-1 as uint32: nothing), its
// confidence (0 to 1) and the frame it looked at.
struct DeviceEventInferenceData {
    // Class ID found, 0xFFFFFFFF when nothing was found.
    uint32_t result;
    // Confidence of the result, 0 to 1.
    float confidence;
    // ID of the frame the inference looked at.
    uint64_t frameID;
};

}  // namespace Corvane
