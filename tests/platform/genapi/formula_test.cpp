// The GenICam formula language.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "genapi/Formula.h"

using namespace Corvane::GenApi::impl;

namespace {

FormulaValue Eval(const std::string& text, bool integerMode = true, std::map<std::string, FormulaValue> vars = {}) {
    std::vector<std::string> names;
    Formula f = Formula::Parse(
        text,
        [&](const std::string& name) {
            if (!vars.count(name)) return -1;
            names.push_back(name);
            return static_cast<int>(names.size() - 1);
        },
        integerMode);
    return f.Evaluate([&](int slot) { return vars.at(names[static_cast<size_t>(slot)]); });
}

int64_t I(const std::string& text, std::map<std::string, FormulaValue> vars = {}) {
    return Eval(text, true, std::move(vars)).AsInt();
}
double D(const std::string& text, std::map<std::string, FormulaValue> vars = {}) {
    return Eval(text, false, std::move(vars)).AsDouble();
}

TEST(Formula, NumbersAndArithmetic) {
    EXPECT_EQ(I("0x1234"), 0x1234);
    EXPECT_EQ(I("1 + 2 * 3"), 7);
    EXPECT_EQ(I("(1 + 2) * 3"), 9);
    EXPECT_EQ(I("7 / 2"), 3);
    // Integer division cuts towards zero; rounding down would give -4.
    EXPECT_EQ(I("-7 / 2"), -3);
    EXPECT_EQ(I("7 % 3"), 1);
    EXPECT_EQ(I("2 ** 10"), 1024);
    // Powers group from the right: 2 ** (3 ** 2) = 2 ** 9 = 512, where grouping from the left
    // would give 8 ** 2 = 64.
    EXPECT_EQ(I("2 ** 3 ** 2"), 512);
    EXPECT_EQ(I("-3 + +5"), 2);
    EXPECT_DOUBLE_EQ(D("7 / 2"), 3.5);
    EXPECT_DOUBLE_EQ(D("0.5 * 3"), 1.5);
    EXPECT_DOUBLE_EQ(D("1.5e2"), 150.0);
    EXPECT_DOUBLE_EQ(D(".25 + 1"), 1.25);
    // A fractional literal keeps its fraction even in integer mode: the product is 2.5, and AsInt
    // rounds it to 3 instead of cutting it to 2.
    EXPECT_EQ(I("0.1 * 25"), 3);
}

TEST(Formula, ComparisonLogicAndConditional) {
    EXPECT_EQ(I("3 = 3"), 1);
    EXPECT_EQ(I("3 <> 3"), 0);
    EXPECT_EQ(I("2 < 3 && 3 <= 3 && 4 > 3 && 4 >= 5"), 0);
    EXPECT_EQ(I("0 || 2"), 1);
    EXPECT_EQ(I("(0 && 1) ? 2 : 3"), 3);
    // The conditional groups from the right, as 1 ? 2 : (0 ? 3 : 4). Read as (1 ? 2 : 0) ? 3 : 4
    // it would give 3.
    EXPECT_EQ(I("1 ? 2 : 0 ? 3 : 4"), 2);
    EXPECT_EQ(I("0 ? 2 : 0 ? 3 : 4"), 4);
    EXPECT_EQ(I("!0"), 1);
    EXPECT_EQ(I("1 + 2 = 3"), 1);
}

TEST(Formula, BitwiseAndShifts) {
    EXPECT_EQ(I("0x12345678 & 0x10305070"), 0x10305070);
    EXPECT_EQ(I("0xF0 | 0x0F"), 0xFF);
    EXPECT_EQ(I("0xFF ^ 0x0F"), 0xF0);
    EXPECT_EQ(I("~0"), -1);
    EXPECT_EQ(I("1 << 4"), 16);
    EXPECT_EQ(I("256 >> 4"), 16);
    // The sum binds tighter than the shift: 1 << 3 = 8, not 4 + 1 = 5.
    EXPECT_EQ(I("1 << 2 + 1"), 8);
    EXPECT_DOUBLE_EQ(D("(3 & 1) + 0.5"), 1.5);
}

TEST(Formula, Functions) {
    EXPECT_EQ(I("SGN(-5)"), -1);
    EXPECT_EQ(I("NEG(5)"), -5);
    EXPECT_EQ(I("ABS(-5)"), 5);
    EXPECT_DOUBLE_EQ(D("SQRT(16)"), 4.0);
    EXPECT_DOUBLE_EQ(D("EXP(0)"), 1.0);
    EXPECT_DOUBLE_EQ(D("LN(E)"), 1.0);
    EXPECT_DOUBLE_EQ(D("LG(1000)"), 3.0);
    EXPECT_NEAR(D("SIN(PI / 2)"), 1.0, 1e-12);
    EXPECT_NEAR(D("COS(0)"), 1.0, 1e-12);
    EXPECT_NEAR(D("TAN(0)"), 0.0, 1e-12);
    EXPECT_NEAR(D("ATAN(1) * 4"), M_PI, 1e-12);
    EXPECT_NEAR(D("ASIN(1) * 2"), M_PI, 1e-12);
    EXPECT_NEAR(D("ACOS(-1)"), M_PI, 1e-12);
    EXPECT_DOUBLE_EQ(D("TRUNC(-2.7)"), -2.0);
    EXPECT_DOUBLE_EQ(D("FLOOR(-2.2)"), -3.0);
    EXPECT_DOUBLE_EQ(D("CEIL(2.2)"), 3.0);
    // A half is rounded away from zero; rounding to the even neighbour would give 2.
    EXPECT_DOUBLE_EQ(D("ROUND(2.5)"), 3.0);
    EXPECT_DOUBLE_EQ(D("ROUND(2.346, 2)"), 2.35);
    EXPECT_DOUBLE_EQ(D("PI"), M_PI);
}

TEST(Formula, Variables) {
    EXPECT_EQ(I("TEN * (TEN + X)", {{"TEN", FormulaValue::Int(10)}, {"X", FormulaValue::Int(4)}}), 140);
    EXPECT_DOUBLE_EQ(D("2.0 * TO", {{"TO", FormulaValue::Int(21)}}), 42.0);
    // The dot is part of the name, so W.Max and W are two separate variables: 100 - 30 = 70.
    EXPECT_EQ(I("W.Max - W", {{"W.Max", FormulaValue::Int(100)}, {"W", FormulaValue::Int(30)}}), 70);
    // A variable called E hides the constant.
    EXPECT_EQ(I("E + 1", {{"E", FormulaValue::Int(1)}}), 2);
}

TEST(Formula, Errors) {
    EXPECT_THROW(Eval("1 +"), FormulaError);
    EXPECT_THROW(Eval("(1 + 2"), FormulaError);
    EXPECT_THROW(Eval("1 2"), FormulaError);
    EXPECT_THROW(Eval("Unknown + 1"), FormulaError);
    EXPECT_THROW(Eval("FOO(1)"), FormulaError);
    EXPECT_THROW(Eval("1 ? 2"), FormulaError);
    EXPECT_THROW(Eval("1 # 2"), FormulaError);
    EXPECT_THROW(Eval("1 / 0"), FormulaError);
    EXPECT_THROW(Eval("1 % 0"), FormulaError);
    // The message is checked as well, so the exception is caught by hand, and FAIL covers the case
    // that nothing is thrown. Positions count from one: Missing starts at index 4, reported as 5.
    try {
        Eval("1 + Missing");
        FAIL();
    } catch (const FormulaError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown name 'Missing'"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("position 5"), std::string::npos);
    }
}

}  // namespace
