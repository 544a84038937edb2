// Small text helpers shared by the parsers.
#pragma once

#include <string>
#include <string_view>

namespace Corvane::detail {

inline constexpr std::string_view kWhitespace = " \t\r\n";

// The text without the given characters at either end ("" when it holds nothing else).
inline std::string Trimmed(std::string_view text, std::string_view blanks = kWhitespace) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace Corvane::detail
