/*
 * Turns a formula text into a flat array of operation nodes and computes its value. Formula::Parse
 * runs a recursive-descent parser with one token of lookahead, in which each precedence level
 * calls the next tighter one and returns the index of the node it ends up with. Names become slot
 * numbers during parsing, and Evaluate later walks the nodes from the root and asks the caller's
 * lookup for the slot values. The integer mode chosen at parse time decides whether integer
 * operands keep 64-bit arithmetic or are computed as doubles. Both phases report errors as
 * FormulaError.
 */
#include "genapi/Formula.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Numeric.h"

namespace Corvane::GenApi::impl {

using Corvane::detail::kInt64Limit;

// Rounds to nearest with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond
// the limits are clamped first, because llround has no defined result for them.
int64_t FormulaValue::AsInt() const {
    if (isInt) return i;
    if (std::isnan(d)) throw FormulaError("the result is not a number");
    if (d >= kInt64Limit) return std::numeric_limits<int64_t>::max();
    if (d <= -kInt64Limit) return std::numeric_limits<int64_t>::min();
    return std::llround(d);
}

namespace {

enum class Tok { End, Number, Name, Op, LParen, RParen, Comma, Question, Colon };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    // Filled in for Number tokens only.
    FormulaValue value;
    // Zero-based start of the token in the text; Fail adds 1 for its message.
    size_t pos = 0;
};

// The cast matters: isalpha and isalnum are undefined for negative char values, which bytes above
// 127 can be.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// m_tok is the lookahead: it is already read but not yet used, and a method that accepts it calls
// Next to move on. Nodes go straight into the output formula, operands before the operation that
// uses them.
class FormulaParser {
public:
    FormulaParser(const std::string& text, const Formula::Resolver& resolve, Formula& out)
        : m_text(text), m_resolve(resolve), m_out(out) {
        Next();
    }

    // The expression has to use up the whole text: "1 2" parses the 1 and then fails on the 2 at
    // position 3.
    int ParseAll() {
        const int root = ParseConditional();
        if (m_tok.kind != Tok::End) Fail("unexpected '" + m_tok.text + "'");
        return root;
    }

private:
    // Reports the position of the current token, so a caller that has already moved on must put
    // the offending token back into m_tok first.
    [[noreturn]] void Fail(const std::string& what) const {
        // A formula may be megabytes long: the message quotes its beginning only.
        constexpr size_t kQuoted = 80;
        const std::string quoted = m_text.size() <= kQuoted ? m_text : m_text.substr(0, kQuoted) + "...";
        throw FormulaError(what + " at position " + std::to_string(m_tok.pos + 1) + " of formula \"" + quoted + "\"");
    }

    void Next() {
        const std::string& s = m_text;
        while (m_pos < s.size() && std::isspace(static_cast<unsigned char>(s[m_pos]))) ++m_pos;
        m_tok = Token();
        // Set before any lexing, so that a failure inside this token already reports the right
        // place.
        m_tok.pos = m_pos;
        if (m_pos >= s.size()) return;
        const char c = s[m_pos];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && m_pos + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[m_pos + 1])))) {
            LexNumber();
            return;
        }
        if (IsNameStart(c)) {
            // A dot belongs to a name only when a letter or underscore follows it. "A.B" is one
            // name, while "A.5" is the name A followed by the number .5.
            size_t end = m_pos;
            while (end < s.size()) {
                if (IsNameChar(s[end])) {
                    ++end;
                } else if (s[end] == '.' && end + 1 < s.size() && IsNameStart(s[end + 1])) {
                    ++end;
                } else {
                    break;
                }
            }
            m_tok.kind = Tok::Name;
            m_tok.text = s.substr(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        auto take = [&](Tok kind, size_t n) {
            m_tok.kind = kind;
            m_tok.text = s.substr(m_pos, n);
            m_pos += n;
        };
        // Two-character operators are tried first; otherwise "<=" would be read as "<" and "=".
        const std::string two = s.substr(m_pos, 2);
        if (two == "||" || two == "&&" || two == "<>" || two == "<=" || two == ">=" || two == "<<" || two == ">>" ||
            two == "**" || two == "==" || two == "!=") {
            take(Tok::Op, 2);
            return;
        }
        switch (c) {
            case '(': take(Tok::LParen, 1); return;
            case ')': take(Tok::RParen, 1); return;
            case ',': take(Tok::Comma, 1); return;
            case '?': take(Tok::Question, 1); return;
            case ':': take(Tok::Colon, 1); return;
            case '|': case '^': case '&': case '=': case '<': case '>': case '+': case '-': case '*': case '/':
            case '%': case '~': case '!':
                take(Tok::Op, 1);
                return;
            default:
                m_tok.text = std::string(1, c);
                Fail("unexpected character '" + m_tok.text + "'");
        }
    }

    // Reads an unsigned number; a sign in front is an operator that ParseUnary handles.
    void LexNumber() {
        const std::string& s = m_text;
        const size_t start = m_pos;
        if (s[m_pos] == '0' && m_pos + 1 < s.size() && (s[m_pos + 1] == 'x' || s[m_pos + 1] == 'X')) {
            size_t end = m_pos + 2;
            while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) ++end;
            if (end == m_pos + 2) Fail("malformed hexadecimal number");
            const std::string digits = s.substr(m_pos + 2, end - m_pos - 2);
            // 16 digits are exactly 64 bits, so strtoull below cannot overflow. Leading zeros
            // count as digits too.
            if (digits.size() > 16) Fail("hexadecimal number too large");
            // A set top bit makes the value negative: 0xFFFFFFFFFFFFFFFF is -1.
            m_tok.value = FormulaValue::Int(static_cast<int64_t>(std::strtoull(digits.c_str(), nullptr, 16)));
            m_pos = end;
        } else {
            size_t end = m_pos;
            bool isFloat = false;
            while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
            if (end < s.size() && s[end] == '.') {
                isFloat = true;
                ++end;
                while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
            }
            if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
                // The exponent is taken only if a digit follows the letter and its optional sign.
                // In "2e+" the number ends after the 2, and the check at the end of this method
                // then refuses the e.
                size_t exp = end + 1;
                if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
                if (exp < s.size() && std::isdigit(static_cast<unsigned char>(s[exp]))) {
                    isFloat = true;
                    end = exp;
                    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
                }
            }
            const std::string text = s.substr(m_pos, end - m_pos);
            if (isFloat) {
                m_tok.value = FormulaValue::Float(std::strtod(text.c_str(), nullptr));
            } else {
                // strtoull sets errno on overflow but does not clear it on success, so an old
                // ERANGE would be mistaken for a new one.
                errno = 0;
                const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
                // A decimal number too large for int64_t becomes a float instead of wrapping. That
                // holds for 9223372036854775808 even with a minus in front, since the sign is
                // applied later.
                if (errno == ERANGE || v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
                    m_tok.value = FormulaValue::Float(std::strtod(text.c_str(), nullptr));
                else
                    m_tok.value = FormulaValue::Int(static_cast<int64_t>(v));
            }
            m_pos = end;
        }
        m_tok.kind = Tok::Number;
        m_tok.text = s.substr(start, m_pos - start);
        // Refuses a number that runs into a letter or underscore, such as "3x" or "0x1G", instead
        // of splitting it into two tokens.
        if (m_pos < s.size() && IsNameStart(s[m_pos])) Fail("malformed number");
    }

    // Counts the recursion of the parser; refuses nesting beyond the limit.
    class Nested {
    public:
        // If this throws, the destructor does not run and the count stays raised, which does not
        // matter because the exception ends the parse.
        explicit Nested(FormulaParser& parser) : m_parser(parser) {
            if (++m_parser.m_nesting > Formula::kMaxNesting)
                m_parser.Fail("the formula nests deeper than " + std::to_string(Formula::kMaxNesting) + " levels");
        }
        ~Nested() { --m_parser.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        FormulaParser& m_parser;
    };

    // Appends a node and records the height of its subtree: for "1+2+3" the heights are 1, 1, 2,
    // 1, 3. Such a chain is parsed in a loop and never nests, yet Eval recurses down its left
    // side, so this limit bounds Eval's recursion as Nested bounds the parser's.
    int Add(const Formula::Node& n) {
        int height = 0;
        // A negative index marks an absent operand. The present ones were added earlier, so their
        // heights are known.
        for (int operand : {n.a, n.b, n.c})
            if (operand >= 0) height = std::max(height, m_heights[static_cast<size_t>(operand)]);
        if (++height > Formula::kMaxHeight)
            Fail("the formula has more than " + std::to_string(Formula::kMaxHeight) + " levels of operations");
        m_out.m_nodes.push_back(n);
        m_heights.push_back(height);
        // Nodes refer to each other by index because the vector may move its elements as it grows.
        return static_cast<int>(m_out.m_nodes.size() - 1);
    }
    int Binary(Formula::Op op, int a, int b) {
        Formula::Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        return Add(n);
    }
    bool IsOp(const char* text) const { return m_tok.kind == Tok::Op && m_tok.text == text; }

    // The loosest level. Parentheses and function arguments come back in here, so the guard counts
    // them as nesting too. The last branch is parsed by this same method, which makes "a ? b : c ?
    // d : e" read as "a ? b : (c ? d : e)".
    int ParseConditional() {
        const Nested nested(*this);
        const int cond = ParseLogOr();
        if (m_tok.kind == Tok::Question) {
            Next();
            const int yes = ParseConditional();
            if (m_tok.kind != Tok::Colon) Fail("':' expected");
            Next();
            const int no = ParseConditional();
            Formula::Node n;
            n.op = Formula::Op::Cond;
            n.a = cond;
            n.b = yes;
            n.c = no;
            return Add(n);
        }
        return cond;
    }

    // The pattern of the binary levels down to ParseMultiplicative: read one operand of the next
    // tighter level, then fold further ones into left. Equal operators thus group from the left,
    // as in 10-4-3 = (10-4)-3 = 3.
    int ParseLogOr() {
        int left = ParseLogAnd();
        while (IsOp("||")) {
            Next();
            left = Binary(Formula::Op::LogOr, left, ParseLogAnd());
        }
        return left;
    }
    int ParseLogAnd() {
        int left = ParseBitOr();
        while (IsOp("&&")) {
            Next();
            left = Binary(Formula::Op::LogAnd, left, ParseBitOr());
        }
        return left;
    }
    int ParseBitOr() {
        int left = ParseBitXor();
        while (IsOp("|")) {
            Next();
            left = Binary(Formula::Op::BitOr, left, ParseBitXor());
        }
        return left;
    }
    int ParseBitXor() {
        int left = ParseBitAnd();
        while (IsOp("^")) {
            Next();
            left = Binary(Formula::Op::BitXor, left, ParseBitAnd());
        }
        return left;
    }
    // As in C, the bitwise operators bind looser than comparisons: "X & 1 = 1" means "X & (1 =
    // 1)".
    int ParseBitAnd() {
        int left = ParseEquality();
        while (IsOp("&")) {
            Next();
            left = Binary(Formula::Op::BitAnd, left, ParseEquality());
        }
        return left;
    }
    // "=" compares just like "==", and "<>" just like "!="; there is no assignment.
    int ParseEquality() {
        int left = ParseRelational();
        for (;;) {
            if (IsOp("=") || IsOp("==")) {
                Next();
                left = Binary(Formula::Op::Eq, left, ParseRelational());
            } else if (IsOp("<>") || IsOp("!=")) {
                Next();
                left = Binary(Formula::Op::Ne, left, ParseRelational());
            } else {
                return left;
            }
        }
    }
    // Comparisons yield 1 or 0 and can be chained, but not as in mathematics: 3>2>1 is (3>2)>1,
    // that is 1>1, which gives 0.
    int ParseRelational() {
        int left = ParseShift();
        for (;;) {
            Formula::Op op;
            if (IsOp("<")) op = Formula::Op::Lt;
            else if (IsOp(">")) op = Formula::Op::Gt;
            else if (IsOp("<=")) op = Formula::Op::Le;
            else if (IsOp(">=")) op = Formula::Op::Ge;
            else return left;
            Next();
            left = Binary(op, left, ParseShift());
        }
    }
    // Binds looser than addition: 1 << 2 + 1 is 1 << 3, which gives 8.
    int ParseShift() {
        int left = ParseAdditive();
        for (;;) {
            Formula::Op op;
            if (IsOp("<<")) op = Formula::Op::Shl;
            else if (IsOp(">>")) op = Formula::Op::Shr;
            else return left;
            Next();
            left = Binary(op, left, ParseAdditive());
        }
    }
    int ParseAdditive() {
        int left = ParseMultiplicative();
        for (;;) {
            Formula::Op op;
            if (IsOp("+")) op = Formula::Op::Add;
            else if (IsOp("-")) op = Formula::Op::Sub;
            else return left;
            Next();
            left = Binary(op, left, ParseMultiplicative());
        }
    }
    int ParseMultiplicative() {
        int left = ParsePower();
        for (;;) {
            Formula::Op op;
            if (IsOp("*")) op = Formula::Op::Mul;
            else if (IsOp("/")) op = Formula::Op::Div;
            else if (IsOp("%")) op = Formula::Op::Mod;
            else return left;
            Next();
            left = Binary(op, left, ParsePower());
        }
    }
    // Groups from the right by recursion: 2**3**2 is 2**(3**2) = 512. The base is a whole unary
    // expression, so -2**2 is (-2)**2 = 4, and the exponent may carry a sign as well.
    int ParsePower() {
        const int base = ParseUnary();
        if (IsOp("**")) {
            const Nested nested(*this);
            Next();
            return Binary(Formula::Op::Pow, base, ParsePower());
        }
        return base;
    }
    int ParseUnary() {
        Formula::Op op;
        if (IsOp("-")) op = Formula::Op::Neg;
        else if (IsOp("+")) op = Formula::Op::Plus;
        else if (IsOp("~")) op = Formula::Op::BitNot;
        else if (IsOp("!")) op = Formula::Op::LogNot;
        else return ParsePrimary();
        // Each sign recurses once, so a long run such as "----1" has to count against the nesting
        // limit.
        const Nested nested(*this);
        Next();
        Formula::Node n;
        n.op = op;
        n.a = ParseUnary();
        return Add(n);
    }

    int ParsePrimary() {
        if (m_tok.kind == Tok::Number) {
            Formula::Node n;
            n.op = Formula::Op::Number;
            n.value = m_tok.value;
            Next();
            return Add(n);
        }
        if (m_tok.kind == Tok::LParen) {
            Next();
            const int inner = ParseConditional();
            if (m_tok.kind != Tok::RParen) Fail("')' expected");
            Next();
            // Parentheses add no node; they only shape the tree.
            return inner;
        }
        if (m_tok.kind == Tok::Name) {
            const std::string name = m_tok.text;
            // Kept because Next overwrites m_tok, while an error about the name has to point at
            // the name.
            const Token nameTok = m_tok;
            Next();
            // A name before '(' is taken as a function without asking the resolver.
            if (m_tok.kind == Tok::LParen) return ParseCall(name, nameTok);
            // The resolver comes first, so a variable named PI or E hides the constant. The
            // constants are matched in upper case only, unlike function names.
            const int slot = m_resolve ? m_resolve(name) : -1;
            Formula::Node n;
            if (slot >= 0) {
                n.op = Formula::Op::Slot;
                n.slot = slot;
            } else if (name == "PI") {
                n.value = FormulaValue::Float(3.14159265358979323846);
            } else if (name == "E") {
                n.value = FormulaValue::Float(2.71828182845904523536);
            } else {
                m_tok = nameTok;
                Fail("unknown name '" + name + "'");
            }
            return Add(n);
        }
        if (m_tok.kind == Tok::End) Fail("unexpected end");
        Fail("unexpected '" + m_tok.text + "'");
    }

    // Entered with the '(' as current token.
    int ParseCall(const std::string& name, const Token& nameTok) {
        static const struct {
            const char* name;
            Formula::Fn fn;
        } functions[] = {{"SGN", Formula::Fn::SGN},     {"NEG", Formula::Fn::NEG},   {"ATAN", Formula::Fn::ATAN},
                         {"COS", Formula::Fn::COS},     {"SIN", Formula::Fn::SIN},   {"TAN", Formula::Fn::TAN},
                         {"ABS", Formula::Fn::ABS},     {"EXP", Formula::Fn::EXP},   {"LN", Formula::Fn::LN},
                         {"LG", Formula::Fn::LG},       {"SQRT", Formula::Fn::SQRT}, {"TRUNC", Formula::Fn::TRUNC},
                         {"FLOOR", Formula::Fn::FLOOR}, {"CEIL", Formula::Fn::CEIL}, {"ROUND", Formula::Fn::ROUND},
                         {"ASIN", Formula::Fn::ASIN},   {"ACOS", Formula::Fn::ACOS}};
        // Function names are compared in upper case, so "sin" and "Sin" both find SIN, while the
        // error message keeps the spelling of the formula.
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        Formula::Node n;
        n.op = Formula::Op::Call;
        bool found = false;
        for (const auto& f : functions)
            if (upper == f.name) {
                n.fn = f.fn;
                found = true;
            }
        if (!found) {
            m_tok = nameTok;
            Fail("unknown function '" + name + "'");
        }
        Next();  // '('
        n.a = ParseConditional();
        if (m_tok.kind == Tok::Comma) {
            // Only ROUND accepts a second argument. When it is left out, n.b stays negative, which
            // Eval takes as zero digits.
            if (n.fn != Formula::Fn::ROUND) Fail("function " + upper + " takes one argument");
            Next();
            n.b = ParseConditional();
        }
        if (m_tok.kind != Tok::RParen) Fail("')' expected");
        Next();
        return Add(n);
    }

    const std::string& m_text;
    const Formula::Resolver& m_resolve;
    Formula& m_out;
    // The first character after m_tok, where the next call of Next starts.
    size_t m_pos = 0;
    Token m_tok;
    int m_nesting = 0;
    std::vector<int> m_heights;  // of each operation, parallel to the formula's nodes
};

// The parser keeps references to f and to its copy of the text, so f has to stay in place until
// ParseAll returns. If parsing throws, the partly filled formula is dropped and the caller gets
// none.
Formula Formula::Parse(const std::string& text, const Resolver& resolve, bool integerMode) {
    Formula f;
    f.m_text = text;
    f.m_integerMode = integerMode;
    FormulaParser parser(f.m_text, resolve, f);
    f.m_root = parser.ParseAll();
    return f;
}

// Lists a slot once per occurrence, so a name used twice appears twice. Slots in a conditional
// branch that may not be evaluated are included.
std::vector<int> Formula::Slots() const {
    std::vector<int> slots;
    for (const Node& n : m_nodes)
        if (n.op == Op::Slot) slots.push_back(n.slot);
    return slots;
}

FormulaValue Formula::Evaluate(const Lookup& lookup) const {
    if (m_root < 0) throw FormulaError("empty formula");
    return Eval(m_root, lookup);
}

namespace {

// Cuts off the fraction, where AsInt rounds: 2.9 becomes 2 here and 3 there. Clamping comes before
// the cast because casting an out-of-range double is undefined.
int64_t ToInt(const FormulaValue& v) {
    if (v.isInt) return v.i;
    if (std::isnan(v.d)) throw FormulaError("an operand is not a number");
    if (v.d >= kInt64Limit) return std::numeric_limits<int64_t>::max();
    if (v.d <= -kInt64Limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v.d);
}

// NaN counts as true, since it compares unequal to zero.
bool Truth(const FormulaValue& v) { return v.isInt ? v.i != 0 : v.d != 0.0; }

FormulaValue Bool(bool b) { return FormulaValue::Int(b ? 1 : 0); }

// Integer arithmetic goes through unsigned values, where overflow wraps around; on signed values
// it would be undefined.
uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }

}  // namespace

// Works in stages: first the leaves and the operations that may skip an operand, then calls, then
// unary operators, and last the binary ones, for which both operands are evaluated.
FormulaValue Formula::Eval(int index, const Lookup& lookup) const {
    const Node& n = m_nodes[static_cast<size_t>(index)];
    switch (n.op) {
        case Op::Number: return n.value;
        case Op::Slot: return lookup(n.slot);
        // Only the chosen branch is evaluated, so "X <> 0 ? 10 / X : 0" does not divide when X is
        // 0. The logical operators below likewise skip a right side that cannot change the result.
        case Op::Cond: return Truth(Eval(n.a, lookup)) ? Eval(n.b, lookup) : Eval(n.c, lookup);
        case Op::LogAnd: return Bool(Truth(Eval(n.a, lookup)) && Truth(Eval(n.b, lookup)));
        case Op::LogOr: return Bool(Truth(Eval(n.a, lookup)) || Truth(Eval(n.b, lookup)));
        default: break;
    }
    if (n.op == Op::Call) {
        const FormulaValue x = Eval(n.a, lookup);
        // A double cannot hold every large integer exactly, so the cases that can stay exact work
        // on x.i instead.
        const double v = x.AsDouble();
        switch (n.fn) {
            case Fn::SGN:
                if (x.isInt) return FormulaValue::Int(x.i > 0 ? 1 : (x.i < 0 ? -1 : 0));
                return FormulaValue::Int(v > 0 ? 1 : (v < 0 ? -1 : 0));
            // The most negative integer has no positive counterpart and wraps back to itself; ABS
            // does the same.
            case Fn::NEG: return x.isInt ? FormulaValue::Int(static_cast<int64_t>(0 - U(x.i))) : FormulaValue::Float(-v);
            case Fn::ABS: return x.isInt ? FormulaValue::Int(x.i < 0 ? static_cast<int64_t>(0 - U(x.i)) : x.i)
                                         : FormulaValue::Float(std::fabs(v));
            case Fn::ATAN: return FormulaValue::Float(std::atan(v));
            case Fn::COS: return FormulaValue::Float(std::cos(v));
            case Fn::SIN: return FormulaValue::Float(std::sin(v));
            case Fn::TAN: return FormulaValue::Float(std::tan(v));
            // Arguments outside the domain, such as ASIN(2), LN(-1) or SQRT(-1), give NaN rather
            // than an exception here. The error comes only when ToInt or AsInt has to make an
            // integer of it.
            case Fn::ASIN: return FormulaValue::Float(std::asin(v));
            case Fn::ACOS: return FormulaValue::Float(std::acos(v));
            case Fn::EXP: return FormulaValue::Float(std::exp(v));
            case Fn::LN: return FormulaValue::Float(std::log(v));
            case Fn::LG: return FormulaValue::Float(std::log10(v));
            case Fn::SQRT: return FormulaValue::Float(std::sqrt(v));
            case Fn::TRUNC: return x.isInt ? x : FormulaValue::Float(std::trunc(v));
            case Fn::FLOOR: return x.isInt ? x : FormulaValue::Float(std::floor(v));
            case Fn::CEIL: return x.isInt ? x : FormulaValue::Float(std::ceil(v));
            case Fn::ROUND: {
                const int64_t digits = n.b >= 0 ? ToInt(Eval(n.b, lookup)) : 0;
                // An integer has no decimals to round, but negative digits still apply to it and
                // give a float: ROUND(1234, -2) scales to 12.34, rounds to 12 and scales back to
                // about 1200.
                if (x.isInt && digits >= 0) return x;
                const double scale = std::pow(10.0, static_cast<double>(digits));
                return FormulaValue::Float(std::round(v * scale) / scale);
            }
        }
    }
    const FormulaValue a = Eval(n.a, lookup);
    switch (n.op) {
        case Op::Neg:
            if (a.isInt) return FormulaValue::Int(static_cast<int64_t>(0 - U(a.i)));
            return FormulaValue::Float(-a.d);
        case Op::Plus: return a;
        case Op::BitNot: return FormulaValue::Int(~ToInt(a));
        case Op::LogNot: return Bool(!Truth(a));
        default: break;
    }
    const FormulaValue b = Eval(n.b, lookup);
    const bool ints = a.isInt && b.isInt;
    // ints asks only whether both operands are integers, intArith also whether the formula is in
    // integer mode. So 7/2 is 3 in integer mode and 3.5 otherwise.
    const bool intArith = ints && m_integerMode;
    switch (n.op) {
        case Op::Add:
            if (intArith) return FormulaValue::Int(static_cast<int64_t>(U(a.i) + U(b.i)));
            return FormulaValue::Float(a.AsDouble() + b.AsDouble());
        case Op::Sub:
            if (intArith) return FormulaValue::Int(static_cast<int64_t>(U(a.i) - U(b.i)));
            return FormulaValue::Float(a.AsDouble() - b.AsDouble());
        case Op::Mul:
            if (intArith) return FormulaValue::Int(static_cast<int64_t>(U(a.i) * U(b.i)));
            return FormulaValue::Float(a.AsDouble() * b.AsDouble());
        case Op::Div:
            if (intArith) {
                if (b.i == 0) throw FormulaError("division by zero");
                // The most negative integer divided by -1 overflows, which is undefined for signed
                // division; negating through unsigned wraps instead.
                if (b.i == -1) return FormulaValue::Int(static_cast<int64_t>(0 - U(a.i)));
                return FormulaValue::Int(a.i / b.i);
            }
            if (b.AsDouble() == 0.0) throw FormulaError("division by zero");
            return FormulaValue::Float(a.AsDouble() / b.AsDouble());
        case Op::Mod:
            // Two integers use the exact remainder even outside integer mode, because large ones
            // would lose digits as doubles. The sign follows the left operand: -7 % 3 is -1, as
            // with fmod.
            if (ints) {
                if (b.i == 0) throw FormulaError("modulo by zero");
                // The remainder by -1 is always 0, and computing it could overflow just like the
                // division.
                if (b.i == -1) return FormulaValue::Int(0);
                const FormulaValue r = FormulaValue::Int(a.i % b.i);
                return m_integerMode ? r : FormulaValue::Float(static_cast<double>(r.i));
            }
            if (b.AsDouble() == 0.0) throw FormulaError("modulo by zero");
            return FormulaValue::Float(std::fmod(a.AsDouble(), b.AsDouble()));
        case Op::Pow:
            // Exponents 0 to 63 are multiplied out exactly, wrapping on overflow. Others go
            // through pow and give a float even in integer mode: 2**-1 is 0.5.
            if (intArith && b.i >= 0 && b.i < 64) {
                uint64_t r = 1;
                for (int64_t k = 0; k < b.i; ++k) r *= U(a.i);
                return FormulaValue::Int(static_cast<int64_t>(r));
            }
            return FormulaValue::Float(std::pow(a.AsDouble(), b.AsDouble()));
        case Op::Shl: {
            const int64_t s = ToInt(b);
            // Shifting a 64-bit value by a negative count or by more than 63 is undefined in C++,
            // so such counts give 0.
            const int64_t r = (s < 0 || s > 63) ? 0 : static_cast<int64_t>(U(ToInt(a)) << s);
            return m_integerMode ? FormulaValue::Int(r) : FormulaValue::Float(static_cast<double>(r));
        }
        case Op::Shr: {
            const int64_t s = ToInt(b);
            // The shift is done on the unsigned value, so zeros come in from the left instead of
            // the sign: -1 >> 60 is 15.
            const int64_t r = (s < 0 || s > 63) ? 0 : static_cast<int64_t>(U(ToInt(a)) >> s);
            return m_integerMode ? FormulaValue::Int(r) : FormulaValue::Float(static_cast<double>(r));
        }
        case Op::BitAnd:
        case Op::BitOr:
        case Op::BitXor: {
            // Float operands lose their fraction first: 6.9 & 3 is 6 & 3 = 2.
            const int64_t x = ToInt(a), y = ToInt(b);
            const int64_t r = n.op == Op::BitAnd ? (x & y) : n.op == Op::BitOr ? (x | y) : (x ^ y);
            return m_integerMode ? FormulaValue::Int(r) : FormulaValue::Float(static_cast<double>(r));
        }
        // Two integers are compared as integers in either mode. As doubles, 9007199254740993 and
        // 9007199254740992 would come out equal.
        case Op::Eq: return Bool(ints ? a.i == b.i : a.AsDouble() == b.AsDouble());
        case Op::Ne: return Bool(ints ? a.i != b.i : a.AsDouble() != b.AsDouble());
        case Op::Lt: return Bool(ints ? a.i < b.i : a.AsDouble() < b.AsDouble());
        case Op::Gt: return Bool(ints ? a.i > b.i : a.AsDouble() > b.AsDouble());
        case Op::Le: return Bool(ints ? a.i <= b.i : a.AsDouble() <= b.AsDouble());
        case Op::Ge: return Bool(ints ? a.i >= b.i : a.AsDouble() >= b.AsDouble());
        default: break;
    }
    throw FormulaError("invalid formula");
}

}  // namespace Corvane::GenApi::impl
