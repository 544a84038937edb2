// Shapes of the boxes an on-camera inference reports.
#pragma once

namespace Corvane {

enum InferenceBoxType {
    INFERENCE_BOX_TYPE_RECTANGLE,
    INFERENCE_BOX_TYPE_CIRCLE,
    INFERENCE_BOX_TYPE_ROTATED_RECTANGLE
};

}  // namespace Corvane
