// The GenICam formula language of SwissKnife, IntSwissKnife, Converter and IntConverter nodes:
// numbers (decimal, hexadecimal 0x.., floating point), names bound by the node (pVariable,
// Constant, Expression, TO, FROM), the constants PI and E, the operators
//   ?:  ||  &&  |  ^  &  = <>  < > <= >=  << >>  + -  * / %  **  and unary - + ~ !
// (lowest to highest precedence) and the functions SGN NEG ATAN COS SIN TAN ABS EXP LN LG SQRT
// TRUNC FLOOR CEIL ROUND ASIN ACOS.
//
// Values are integers or doubles. In an integer formula (IntSwissKnife, IntConverter) integer
// operands give integer results (division truncates); in a float formula every arithmetic result
// is a double. Bitwise operators and shifts work on the integer part.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvane::GenApi::impl {

struct FormulaValue {
    bool isInt = true;
    int64_t i = 0;
    double d = 0.0;

    static FormulaValue Int(int64_t v) { return {true, v, static_cast<double>(v)}; }
    static FormulaValue Float(double v) { return {false, 0, v}; }
    double AsDouble() const { return isInt ? static_cast<double>(i) : d; }
    // Doubles are rounded to the nearest integer.
    int64_t AsInt() const;
};

// A syntax or evaluation error; the node that owns the formula adds its name and line.
class FormulaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Formula {
public:
    // A formula nests parentheses, unary operators, powers and conditionals at most this deep,
    // and its tree of operations is at most this high; deeper formulas are refused when parsed,
    // so evaluating one never runs out of stack.
    static constexpr int kMaxNesting = 128;
    static constexpr int kMaxHeight = 1024;

    // Maps a name used in the formula to a slot number, or -1 when the name is unknown.
    using Resolver = std::function<int(const std::string& name)>;
    // Gives the value of a slot during evaluation.
    using Lookup = std::function<FormulaValue(int slot)>;

    Formula() = default;
    // Throws FormulaError for a syntax error or an unknown name.
    static Formula Parse(const std::string& text, const Resolver& resolve, bool integerMode);

    // Throws FormulaError for a division by zero or an invalid argument.
    FormulaValue Evaluate(const Lookup& lookup) const;
    bool Empty() const { return m_nodes.empty(); }
    const std::string& Text() const { return m_text; }
    // The slots the formula reads.
    std::vector<int> Slots() const;

    enum class Op : uint8_t {
        Number, Slot, Neg, Plus, BitNot, LogNot, Add, Sub, Mul, Div, Mod, Pow, Shl, Shr, BitAnd, BitOr,
        BitXor, LogAnd, LogOr, Eq, Ne, Lt, Gt, Le, Ge, Cond, Call
    };
    enum class Fn : uint8_t { SGN, NEG, ATAN, COS, SIN, TAN, ABS, EXP, LN, LG, SQRT, TRUNC, FLOOR, CEIL, ROUND, ASIN, ACOS };

    struct Node {
        Op op = Op::Number;
        Fn fn = Fn::SGN;
        FormulaValue value;
        int slot = -1;
        int a = -1, b = -1, c = -1;  // operand node indexes
    };

private:
    friend class FormulaParser;
    FormulaValue Eval(int index, const Lookup& lookup) const;

    std::string m_text;
    bool m_integerMode = false;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

}  // namespace Corvane::GenApi::impl
