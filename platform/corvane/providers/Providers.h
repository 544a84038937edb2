// The providers this SDK build offers, in the order their cameras are listed.
#pragma once

#include <vector>

#include "providers/CameraProvider.h"

namespace Corvane::detail {

// Made on first use and kept for the process's life.
const std::vector<CameraProvider*>& Providers();

}  // namespace Corvane::detail
