// The symbolic names of the camera's enumeration registers: the device value an enumeration
// feature's register holds, and back. Signals (lines, user outputs, counter ends...) are routed
// by these names, so every source enumeration that names "Line0" means the same signal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Corvane::detail {

// "" when the feature has no such entry.
std::string_view EnumSymbolic(std::string_view feature, int64_t deviceValue);
std::optional<int64_t> EnumDeviceValue(std::string_view feature, std::string_view symbolic);

}  // namespace Corvane::detail
