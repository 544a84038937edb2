/*
 * Checks trimming of text and the double constant that bounds 64-bit integers. The trimming cases
 * run through one parameterised test, which picks the overload from the case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Numeric.h"
#include "core/Text.h"

using Corvane::detail::Trimmed;

namespace {
struct TrimCase {
    // Empty blanks select the default set of the one-argument overload, which also trims line
    // breaks.
    std::string text, blanks, expected;
};
class Trimming : public ::testing::TestWithParam<TrimCase> {};
}  // namespace

TEST_P(Trimming, DropsTheBlanksAtBothEndsOnly) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(c.blanks.empty() ? Trimmed(c.text) : Trimmed(c.text, c.blanks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Trimming,
    ::testing::Values(TrimCase{"  a b\t\r\n", "", "a b"}, TrimCase{"\t\n \r", "", ""}, TrimCase{"", "", ""},
                      TrimCase{"x", "", "x"}, TrimCase{" \r x \n", "", "x"},
                      // Node values trim spaces and tabs only: a line break stays.
                      TrimCase{"\t on \r\n", " \t", "on \r\n"}, TrimCase{" \t ", " \t", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Numeric, Int64LimitIsTwoToTheSixtyThird) {
    EXPECT_EQ(Corvane::detail::kInt64Limit, std::ldexp(1.0, 63));
    // The minimum is converted to double before the sign changes, because negating it as int64_t
    // would overflow.
    EXPECT_EQ(Corvane::detail::kInt64Limit, -static_cast<double>(std::numeric_limits<int64_t>::min()));
}
