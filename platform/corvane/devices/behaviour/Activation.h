// Which edges of a signal an activation setting (RisingEdge, FallingEdge, AnyEdge, LevelHigh,
// LevelLow) acts on. A level activation acts on the edge that makes the level true.
#pragma once

#include <string_view>

namespace Corvane::detail {

inline bool Activates(std::string_view activation, bool rising) {
    if (activation == "RisingEdge" || activation == "LevelHigh") return rising;
    if (activation == "FallingEdge" || activation == "LevelLow") return !rising;
    return activation == "AnyEdge";
}

}  // namespace Corvane::detail
