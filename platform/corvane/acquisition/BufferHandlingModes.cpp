/*
 * Translates buffer-handling modes to and from their symbolic names by linear search in one table,
 * built on first use and shared by both lookups.
 */
#include "acquisition/BufferHandlingModes.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace Corvane::detail {

namespace {
using Mode = std::pair<StreamBufferHandlingModeEnum, std::string_view>;

const std::vector<Mode>& Modes() {
    static const std::vector<Mode> modes = [] {
        std::vector<Mode> list;
// The included list expands this macro for each of its entries, whatever their enumeration; the
// type test keeps only the stream modes, and the cast lets the other entries compile too.
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) \
    if (std::is_same_v<EnumType, StreamBufferHandlingModeEnum>)     \
        list.emplace_back(static_cast<StreamBufferHandlingModeEnum>(Member), Symbolic);
#include "Corvane/TransportLayerEnumEntries.inc"
        return list;
    }();
    return modes;
}
}  // namespace

std::string_view BufferHandlingModeName(StreamBufferHandlingModeEnum mode) {
    for (const auto& [value, name] : Modes())
        if (value == mode) return name;
    return {};
}

StreamBufferHandlingModeEnum BufferHandlingModeNamed(std::string_view symbolic) {
    for (const auto& [value, name] : Modes())
        if (name == symbolic) return value;
    return StreamBufferHandlingMode_OldestFirst;
}

}  // namespace Corvane::detail
