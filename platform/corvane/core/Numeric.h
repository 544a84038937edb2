// Limits of converting between the numeric types of node values.
#pragma once

namespace Corvane::detail {

// 2^63, the first double beyond every int64_t: a double at or past it (either sign) does not
// convert to int64_t (the conversion is undefined), so callers saturate or refuse it.
inline constexpr double kInt64Limit = 9.2233720368547758e18;

}  // namespace Corvane::detail
