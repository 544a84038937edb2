// Records of the payloads that device events carry (little-endian, packed, as sent).
#pragma once

#include <cstdint>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

// EventExposureEnd: the frame whose exposure ended.
struct DeviceEventExposureEndData {
    uint64_t frameID;
};

// EventInference: the class the on-camera inference found (-1 as uint32: nothing), its
// confidence (0 to 1) and the frame it looked at.
struct DeviceEventInferenceData {
    uint32_t result;
    float confidence;
    uint64_t frameID;
};

}  // namespace Corvane
