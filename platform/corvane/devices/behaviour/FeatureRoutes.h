// Which behaviour acts on a host write of each feature. Every behaviour group registers the
// features it handles, in its own file; the camera looks a written feature up once instead of
// asking each group in turn. A feature registered twice is refused when the camera is made, so
// two groups never both think they own it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvane::detail {

class FeatureRoutes {
public:
    enum Flags : unsigned {
        kNone = 0,
        // Acts only while the SDK holds the device open (its node map online).
        kInSession = 1u << 0,
        // A command the device completes at once: its register reads back 0 once it has acted.
        kFinishes = 1u << 1,
        // A failure fails the host's write; otherwise it is the device's own business and logged.
        kFailsWrite = 1u << 2,
    };
    using Handler = std::function<void(std::string_view feature)>;
    struct Route {
        Handler handler;
        unsigned flags = kNone;
    };

    void Add(std::string_view feature, const Handler& handler, unsigned flags = kNone);
    void Add(const std::vector<std::string_view>& features, const Handler& handler, unsigned flags = kNone);
    void Add(std::initializer_list<std::string_view> features, const Handler& handler, unsigned flags = kNone);
    // For a group that recognises its features by a rule rather than a list; asked only for
    // features no list names.
    void AddMatching(std::function<bool(std::string_view)> matches, const Handler& handler, unsigned flags = kNone);

    // The route of a written feature, or nullptr when no behaviour acts on it.
    const Route* Find(std::string_view feature) const;
    std::vector<std::string> Names() const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Route, Hash, std::equal_to<>> m_routes;
    std::vector<std::pair<std::function<bool(std::string_view)>, Route>> m_matching;
};

}  // namespace Corvane::detail
