/*
 * Computes node values from formulas and, for converters, carries values both ways between a
 * formula node and another node. FormulaSet::Read collects the names, Compile turns the names in a
 * formula into slot numbers, Link binds the variables to nodes, and Evaluate fetches slots through
 * Lookup and Read while the formula runs. The order matters: compiling needs the names and the
 * integer mode, evaluating needs linked variables and the final number of slots. The converters
 * share ConverterCore, which pairs two formulas with the converted node and derives a range from
 * that node's limits.
 */
#include "genapi/FormulaNodes.h"

#include <cmath>
#include <unordered_set>

#include "core/Numeric.h"

namespace Corvane::GenApi::impl {

using Corvane::detail::kInt64Limit;

namespace {

// The spelling of a constant decides its type: "10" becomes an integer, while the dot in "10.0"
// makes it a double.
FormulaValue ParseConstant(PropertyReader& props, const XmlProperty& p) {
    int64_t i = 0;
    if (ParseInteger(p.text, i) && p.text.find('.') == std::string::npos) return FormulaValue::Int(i);
    return FormulaValue::Float(props.Float(p));
}

}  // namespace

// --- FormulaSet ----------------------------------------------------------------------------------

void FormulaSet::Read(PropertyReader& props, bool integerMode) {
    m_integerMode = integerMode;
    std::unordered_set<std::string> defined;
    // Variables, constants and expressions share one set of names, because a formula refers to all
    // of them in the same way.
    auto checkName = [&](const XmlProperty& p) {
        const std::string name = p.Attribute("Name");
        if (name.empty()) props.Fail(p.line, "<" + p.name + "> without a Name");
        if (!defined.insert(name).second) props.Fail(p.line, "the name '" + name + "' is defined twice");
        return name;
    };
    for (auto p : props.TakeAll("pVariable")) {
        Variable v;
        v.name = checkName(*p);
        v.ref = props.Ref(*p);
        // A variable gets no slot yet: ResolveName adds one when a formula first mentions it, so
        // an unused variable is not read by an evaluation.
        m_variableByName.emplace(v.name, static_cast<int>(m_variables.size()));
        m_variables.push_back(v);
    }
    for (auto p : props.TakeAll("Constant")) {
        Slot s;
        s.kind = Slot::Kind::Constant;
        s.name = checkName(*p);
        s.constant = ParseConstant(props, *p);
        AddSlot(std::move(s));
    }
    // Expressions may use the variables, the constants and the expressions before them.
    for (auto p : props.TakeAll("Expression")) {
        // The name is claimed before compiling but gets its slot only afterwards, so an expression
        // cannot refer to itself or to a later one, which rules out cycles. With a constant C in
        // slot 0 and an expression E = X * C, X takes slot 1 during compiling and E slot 2.
        const std::string name = checkName(*p);
        Formula f = Compile(props, *p, "*");
        Slot s;
        s.kind = Slot::Kind::Expression;
        s.name = name;
        s.expression = std::move(f);
        AddSlot(std::move(s));
    }
}

// Slot numbers are positions in m_slots and end up inside compiled formulas, so slots may be
// appended but not removed or reordered.
int FormulaSet::AddSlot(Slot slot) {
    const int index = static_cast<int>(m_slots.size());
    if (slot.kind == Slot::Kind::Variable)
        m_variableSlots.emplace(slot.name, index);
    else
        m_namedSlots.emplace(slot.name, index);
    m_slots.push_back(std::move(slot));
    return index;
}

// Tries constants, expressions and specials first, then takes the part before the first dot as a
// variable: "X.Max" gives base "X" and suffix "Max". An unknown base or suffix gives -1, which
// makes the parser fail. Variable slots are kept under the full name, so "X" and "X.Value" are two
// slots.
int FormulaSet::ResolveName(const std::string& name, const std::string& special) {
    if (const auto it = m_namedSlots.find(name); it != m_namedSlots.end()) return it->second;
    // A special slot stores just its name; the value arrives with each Evaluate call, so one
    // compiled formula serves every conversion.
    if ((special == "*" && (name == "TO" || name == "FROM")) || (!special.empty() && name == special)) {
        Slot s;
        s.kind = Slot::Kind::Special;
        s.name = name;
        return AddSlot(std::move(s));
    }
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string suffix = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (!suffix.empty() && suffix != "Value" && suffix != "Min" && suffix != "Max" && suffix != "Inc") return -1;
    const auto variable = m_variableByName.find(base);
    if (variable == m_variableByName.end()) return -1;
    if (const auto it = m_variableSlots.find(name); it != m_variableSlots.end()) return it->second;
    Slot s;
    s.kind = Slot::Kind::Variable;
    s.name = name;
    s.variable = variable->second;
    s.suffix = suffix;
    return AddSlot(std::move(s));
}

Formula FormulaSet::Compile(PropertyReader& props, const XmlProperty& p, const std::string& special) {
    try {
        return Formula::Parse(p.text, [&](const std::string& name) { return ResolveName(name, special); }, m_integerMode);
    } catch (const FormulaError& e) {
        props.Fail(p.line, std::string("<") + p.name + ">: " + e.what());
    }
}

void FormulaSet::Link(NodeImpl& owner) {
    for (Variable& v : m_variables) {
        v.value = owner.ResolveValue(v.ref);
        owner.DependOn(v.value.Node());
    }
}

bool FormulaSet::VariablesReadable() const {
    for (const Variable& v : m_variables)
        if (!IsReadable(v.value.AccessMode())) return false;
    return true;
}

bool FormulaSet::VariablesCacheValid() const {
    for (const Variable& v : m_variables)
        if (!v.value.IsCacheValid()) return false;
    return true;
}

// Fills an entry of known at most once per evaluation. Without it, twenty expressions that each
// use the previous one twice would evaluate the first 524288 times (2 to the 19th).
FormulaValue FormulaSet::Lookup(const NodeImpl& owner, int slot, const FormulaValue& special, SlotValues& known) const {
    // The reference survives the nested calls that Read can make, because known is sized in
    // Evaluate and not resized afterwards.
    std::optional<FormulaValue>& value = known[static_cast<size_t>(slot)];
    if (!value) value = Read(owner, m_slots[static_cast<size_t>(slot)], special, known);
    return *value;
}

FormulaValue FormulaSet::Read(const NodeImpl& owner, const Slot& s, const FormulaValue& special, SlotValues& known) const {
    switch (s.kind) {
        case Slot::Kind::Constant: return s.constant;
        case Slot::Kind::Special: return special;
        case Slot::Kind::Expression:
            // Expressions use earlier ones: a long chain of them nests evaluations.
            if (EvaluationScope::StackExhausted()) throw FormulaError("the expressions nest too deeply");
            return s.expression.Evaluate([&](int inner) { return Lookup(owner, inner, special, known); });
        case Slot::Kind::Variable: {
            const ValueRef& v = m_variables[static_cast<size_t>(s.variable)].value;
            if (s.suffix.empty() || s.suffix == "Value")
                return v.IsFloat() ? FormulaValue::Float(v.GetFloat()) : FormulaValue::Int(v.GetInt());
            if (s.suffix == "Min") return v.IsFloat() ? FormulaValue::Float(v.FloatMin()) : FormulaValue::Int(v.IntMin());
            if (s.suffix == "Max") return v.IsFloat() ? FormulaValue::Float(v.FloatMax()) : FormulaValue::Int(v.IntMax());
            // Only Inc is left here, since ResolveName lets no other suffix through.
            return v.IsFloat() ? FormulaValue::Float(v.FloatInc()) : FormulaValue::Int(v.IntInc());
        }
    }
    return {};
}

// Turns a FormulaError into a failure of the owning node that quotes the formula; exceptions of
// other types pass through unchanged.
FormulaValue FormulaSet::Evaluate(const NodeImpl& owner, const Formula& formula, FormulaValue special) const {
    try {
        // Each name is read once per evaluation, however often the formulas use it.
        SlotValues known(m_slots.size());
        return formula.Evaluate([&](int slot) { return Lookup(owner, slot, special, known); });
    } catch (const FormulaError& e) {
        owner.Fail(GENICAM_ERR_RUN_TIME, std::string("the formula \"") + formula.Text() + "\" failed: " + e.what());
    }
}

// --- SwissKnife ----------------------------------------------------------------------------------

SwissKnifeImpl::SwissKnifeImpl(NodeMapImpl& map, PropertyReader& props) : FloatFacade<NodeImpl>(map, props) {
    m_formulas.Read(props, false);
    const XmlProperty* f = props.Take("Formula");
    if (!f) props.Fail(0, "a SwissKnife needs a <Formula>");
    m_formula = m_formulas.Compile(props, *f, "");
}

void SwissKnifeImpl::Link() {
    FloatFacade<NodeImpl>::Link();
    m_formulas.Link(*this);
}

double SwissKnifeImpl::DoGetFloat(bool, bool) { return m_formulas.Evaluate(*this, m_formula).AsDouble(); }

void SwissKnifeImpl::DoSetFloat(double, bool) { Fail(GENICAM_ERR_ACCESS, "a SwissKnife cannot be written"); }

IntSwissKnifeImpl::IntSwissKnifeImpl(NodeMapImpl& map, PropertyReader& props) : IntegerFacade<NodeImpl>(map, props) {
    m_formulas.Read(props, true);
    const XmlProperty* f = props.Take("Formula");
    if (!f) props.Fail(0, "an IntSwissKnife needs a <Formula>");
    m_formula = m_formulas.Compile(props, *f, "");
}

void IntSwissKnifeImpl::Link() {
    IntegerFacade<NodeImpl>::Link();
    m_formulas.Link(*this);
}

// A double result is rounded to the nearest integer, so 2.6 gives 3. AsInt runs after Evaluate has
// returned, beyond the reach of its catch, hence the second one here.
int64_t IntSwissKnifeImpl::DoGetInt(bool, bool) {
    const FormulaValue v = m_formulas.Evaluate(*this, m_formula);
    try {
        return v.AsInt();
    } catch (const FormulaError& e) {
        Fail(GENICAM_ERR_RUN_TIME, e.what());
    }
}

void IntSwissKnifeImpl::DoSetInt(int64_t, bool) { Fail(GENICAM_ERR_ACCESS, "an IntSwissKnife cannot be written"); }

// --- Converters ----------------------------------------------------------------------------------

void ConverterCore::Read(PropertyReader& props, bool integerMode) {
    formulas.Read(props, integerMode);
    const XmlProperty* t = props.Take("FormulaTo");
    const XmlProperty* f = props.Take("FormulaFrom");
    if (!t || !f) props.Fail(0, "a converter needs <FormulaTo> and <FormulaFrom>");
    // Each formula is compiled for the name it takes as input: with FormulaTo "FROM * 10" and
    // FormulaFrom "TO / 10", writing 2.5 to a float converter sends 25 to the node, and reading 25
    // gives 2.5.
    to = formulas.Compile(props, *t, "FROM");
    from = formulas.Compile(props, *f, "TO");
    const XmlProperty* v = props.Take("pValue");
    if (!v) props.Fail(0, "a converter needs a <pValue>");
    valueName = props.Ref(*v);
    if (auto p = props.Take("Slope")) slope = props.Enum<ESlope, ESlopeClass>(*p, "slope");
    // Taken and then dropped: Range relies on Slope alone.
    props.Take("IsLinear");
}

void ConverterCore::Link(NodeImpl& owner) {
    formulas.Link(owner);
    value = owner.ResolveValue(valueName);
    owner.DependOn(value.Node());
    owner.Writes(value.Node());
}

// Both directions need the variables, so one unreadable variable makes the converter NA; otherwise
// it has the converted node's own mode.
EAccessMode ConverterCore::AccessMode() const {
    if (!formulas.VariablesReadable()) return NA;
    return value.AccessMode();
}

FormulaValue ConverterCore::NodeValue(bool ignoreCache) const {
    return value.IsFloat() ? FormulaValue::Float(value.GetFloat(false, ignoreCache))
                           : FormulaValue::Int(value.GetInt(false, ignoreCache));
}

void ConverterCore::SetNodeValue(const FormulaValue& v, bool verify) const {
    if (value.IsFloat())
        value.SetFloat(v.AsDouble(), verify);
    else
        value.SetInt(v.AsInt(), verify);
}

FormulaValue ConverterCore::From(const NodeImpl& owner, FormulaValue v) const { return formulas.Evaluate(owner, from, v); }

FormulaValue ConverterCore::To(const NodeImpl& owner, FormulaValue v) const { return formulas.Evaluate(owner, to, v); }

// Converting just the two ends is enough for a formula that only rises or only falls, so Varying
// gives false. A node range of 0 to 100 with FormulaFrom "10 - TO" gives 10 and -90, hence lo is
// -90 and hi is 10. On false, lo and hi stay untouched and the callers use the full range of their
// type.
bool ConverterCore::Range(const NodeImpl& owner, double& lo, double& hi) const {
    if (slope == Varying) return false;
    try {
        // An unbounded node gives an unbounded converter.
        if (value.IsFloat() ? (value.FloatMin() <= -std::numeric_limits<double>::max() ||
                               value.FloatMax() >= std::numeric_limits<double>::max())
                            : (value.IntMin() == std::numeric_limits<int64_t>::min() ||
                               value.IntMax() == std::numeric_limits<int64_t>::max()))
            return false;
        const FormulaValue a = value.IsFloat() ? FormulaValue::Float(value.FloatMin()) : FormulaValue::Int(value.IntMin());
        const FormulaValue b = value.IsFloat() ? FormulaValue::Float(value.FloatMax()) : FormulaValue::Int(value.IntMax());
        const double x = From(owner, a).AsDouble(), y = From(owner, b).AsDouble();
        if (std::isnan(x) || std::isnan(y)) return false;
        lo = std::min(x, y);
        hi = std::max(x, y);
        return true;
    } catch (const Exception&) {
        // A limit the formula cannot take, such as 0 in "100 / TO", counts as no known range
        // rather than as an error of DoMin or DoMax.
        return false;
    } catch (const FormulaError&) {
        return false;
    }
}

ConverterImpl::ConverterImpl(NodeMapImpl& map, PropertyReader& props) : FloatFacade<NodeImpl>(map, props) {
    m_core.Read(props, false);
}

void ConverterImpl::Link() {
    FloatFacade<NodeImpl>::Link();
    m_core.Link(*this);
}

double ConverterImpl::DoGetFloat(bool, bool ignoreCache) {
    return m_core.From(*this, m_core.NodeValue(ignoreCache)).AsDouble();
}

void ConverterImpl::DoSetFloat(double value, bool verify) {
    m_core.SetNodeValue(m_core.To(*this, FormulaValue::Float(value)), verify);
}

double ConverterImpl::DoMin() {
    double lo = 0, hi = 0;
    return m_core.Range(*this, lo, hi) ? lo : -std::numeric_limits<double>::max();
}

double ConverterImpl::DoMax() {
    double lo = 0, hi = 0;
    return m_core.Range(*this, lo, hi) ? hi : std::numeric_limits<double>::max();
}

bool ConverterImpl::DoIsCacheValid() const { return m_core.formulas.VariablesCacheValid() && m_core.value.IsCacheValid(); }

IntConverterImpl::IntConverterImpl(NodeMapImpl& map, PropertyReader& props) : IntegerFacade<NodeImpl>(map, props) {
    m_core.Read(props, true);
}

void IntConverterImpl::Link() {
    IntegerFacade<NodeImpl>::Link();
    m_core.Link(*this);
}

int64_t IntConverterImpl::DoGetInt(bool, bool ignoreCache) {
    try {
        return m_core.From(*this, m_core.NodeValue(ignoreCache)).AsInt();
    } catch (const FormulaError& e) {
        Fail(GENICAM_ERR_RUN_TIME, e.what());
    }
}

// The catch serves the rounding in SetNodeValue, which happens after To has returned.
void IntConverterImpl::DoSetInt(int64_t value, bool verify) {
    try {
        m_core.SetNodeValue(m_core.To(*this, FormulaValue::Int(value)), verify);
    } catch (const FormulaError& e) {
        Fail(GENICAM_ERR_RUN_TIME, e.what());
    }
}

int64_t IntConverterImpl::DoMin() {
    double lo = 0, hi = 0;
    // Tested before the cast, because converting a double beyond the range of int64_t is
    // undefined.
    if (!m_core.Range(*this, lo, hi) || lo <= -kInt64Limit) return std::numeric_limits<int64_t>::min();
    // Rounds inward, so a lower end of 3.2 gives 4, while the 1e-9 absorbs floating point noise:
    // 3.0000000001 gives 3 rather than 4.
    return static_cast<int64_t>(std::ceil(lo - 1e-9));
}

int64_t IntConverterImpl::DoMax() {
    double lo = 0, hi = 0;
    if (!m_core.Range(*this, lo, hi) || hi >= kInt64Limit) return std::numeric_limits<int64_t>::max();
    // The mirror image of DoMin: 9.7 gives 9, and 9.9999999999 gives 10.
    return static_cast<int64_t>(std::floor(hi + 1e-9));
}

bool IntConverterImpl::DoIsCacheValid() const {
    return m_core.formulas.VariablesCacheValid() && m_core.value.IsCacheValid();
}

}  // namespace Corvane::GenApi::impl
