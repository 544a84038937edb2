/*
 * Builds a table of enumeration entries once from an include file and searches it in either
 * direction, the first match winning.
 */
#include "devices/behaviour/EnumNames.h"

#include <map>
#include <string>
#include <vector>

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

namespace {
struct Entry {
    int64_t value;
    std::string_view symbolic;
};

// The table is deliberately left allocated, so views handed out remain valid even while static
// objects are destroyed at exit.
const std::map<std::string_view, std::vector<Entry>, std::less<>>& Table() {
    static const auto* table = [] {
        auto* t = new std::map<std::string_view, std::vector<Entry>, std::less<>>();
        std::vector<Entry>* current = nullptr;
// Each BEGIN selects the list that the following ENTRY lines fill. The pointer survives later
// insertions because std::map does not move its elements.
#define CORVANE_ENUM_BEGIN(EnumType, Feature) current = &(*t)[#Feature];
#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, DeviceValue) current->push_back({DeviceValue, Symbolic});
#include "Corvane/CameraEnumEntries.inc"
        return t;
    }();
    return *table;
}
}  // namespace

std::string_view EnumSymbolic(std::string_view feature, int64_t deviceValue) {
    const auto& table = Table();
    auto it = table.find(feature);
    if (it == table.end()) return {};
    for (const Entry& e : it->second)
        if (e.value == deviceValue) return e.symbolic;
    return {};
}

std::optional<int64_t> EnumDeviceValue(std::string_view feature, std::string_view symbolic) {
    const auto& table = Table();
    auto it = table.find(feature);
    if (it == table.end()) return std::nullopt;
    for (const Entry& e : it->second)
        if (e.symbolic == symbolic) return e.value;
    return std::nullopt;
}

}  // namespace Corvane::detail
