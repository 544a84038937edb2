/*
 * Finds the handler for a written feature, first by exact name and then by the registered rules.
 */
#include "devices/behaviour/FeatureRoutes.h"

#include "core/Throw.h"

namespace Corvane::detail {

void FeatureRoutes::Add(std::string_view feature, const Handler& handler, unsigned flags) {
    if (!m_routes.emplace(std::string(feature), Route{handler, flags}).second)
        CORVANE_THROW(CORVANE_ERR_ERROR, "Two camera behaviours both act on " << feature);
}

void FeatureRoutes::Add(const std::vector<std::string_view>& features, const Handler& handler, unsigned flags) {
    for (std::string_view feature : features) Add(feature, handler, flags);
}

void FeatureRoutes::Add(std::initializer_list<std::string_view> features, const Handler& handler, unsigned flags) {
    for (std::string_view feature : features) Add(feature, handler, flags);
}

// Overlaps between rules are not detected: the rule added first wins.
void FeatureRoutes::AddMatching(std::function<bool(std::string_view)> matches, const Handler& handler, unsigned flags) {
    m_matching.emplace_back(std::move(matches), Route{handler, flags});
}

// The pointer refers to storage inside this object. Adding another rule can move the stored rules,
// so registration should be finished before results are kept.
const FeatureRoutes::Route* FeatureRoutes::Find(std::string_view feature) const {
    if (auto it = m_routes.find(feature); it != m_routes.end()) return &it->second;
    for (const auto& [matches, route] : m_matching)
        if (matches(feature)) return &route;
    return nullptr;
}

// Lists exact names only, in no particular order; features recognised by a rule do not appear.
std::vector<std::string> FeatureRoutes::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, route] : m_routes) names.push_back(name);
    return names;
}

}  // namespace Corvane::detail
