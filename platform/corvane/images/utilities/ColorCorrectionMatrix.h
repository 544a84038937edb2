// The 3 x 3 matrices of colour correction (see Corvane/ImageUtilityCCM.h for the table).
#pragma once

#include <array>
#include <string_view>

#include "Corvane/ImageUtilityCCM.h"

namespace Corvane::detail::utilities {

using Matrix3 = std::array<double, 9>;  // row by row

// The matrix the settings select; settings outside their enumerations raise
// CORVANE_ERR_INVALID_PARAMETER.
Matrix3 MatrixOf(const CCMSettings& settings);

// A custom matrix from its text: nine finite decimal numbers of magnitude at most 16,
// separated by white space, commas or semicolons. Malformed text raises
// CORVANE_ERR_INVALID_PARAMETER naming what is wrong.
Matrix3 ParseCustomMatrix(std::string_view text);

}  // namespace Corvane::detail::utilities
