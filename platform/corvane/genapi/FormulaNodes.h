// Nodes computed by formulas: SwissKnife and IntSwissKnife (read only), Converter and
// IntConverter (a value converted to and from another node with FormulaFrom and FormulaTo).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "genapi/Formula.h"
#include "genapi/ValueFacades.h"

namespace Corvane::GenApi::impl {

// The names a formula node defines: <pVariable Name="X">Node</pVariable> (also usable as
// X.Value, X.Min, X.Max and X.Inc), <Constant Name="C">..</Constant>, <Expression Name="E">..
// </Expression>, and the converter's TO and FROM.
class FormulaSet {
public:
    void Read(PropertyReader& props, bool integerMode);
    // Compiles a formula property; special is "TO", "FROM" or empty.
    Formula Compile(PropertyReader& props, const XmlProperty& p, const std::string& special);
    void Link(NodeImpl& owner);
    // Evaluates a formula with the special name bound to special.
    FormulaValue Evaluate(const NodeImpl& owner, const Formula& formula, FormulaValue special = {}) const;
    bool VariablesReadable() const;
    bool VariablesCacheValid() const;

private:
    struct Variable {
        std::string name;
        RefName ref;
        ValueRef value;
    };
    struct Slot {
        enum class Kind { Variable, Constant, Expression, Special } kind = Kind::Constant;
        std::string name;
        int variable = -1;
        std::string suffix;
        FormulaValue constant;
        Formula expression;
    };
    int ResolveName(const std::string& name, const std::string& special);
    int AddSlot(Slot slot);
    // Values already read during one evaluation, by slot.
    using SlotValues = std::vector<std::optional<FormulaValue>>;
    FormulaValue Lookup(const NodeImpl& owner, int slot, const FormulaValue& special, SlotValues& known) const;
    FormulaValue Read(const NodeImpl& owner, const Slot& s, const FormulaValue& special, SlotValues& known) const;

    bool m_integerMode = false;
    std::vector<Variable> m_variables;
    std::vector<Slot> m_slots;
    // Look-ups by name: variables, slots of constants, expressions and specials, variable slots.
    std::unordered_map<std::string, int> m_variableByName, m_namedSlots, m_variableSlots;
};

class SwissKnifeImpl : public FloatFacade<NodeImpl> {
public:
    SwissKnifeImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override { return m_formulas.VariablesReadable() ? RO : NA; }

protected:
    double DoGetFloat(bool verify, bool ignoreCache) override;
    void DoSetFloat(double value, bool verify) override;
    bool DoIsCacheValid() const override { return m_formulas.VariablesCacheValid(); }

private:
    FormulaSet m_formulas;
    Formula m_formula;
};

class IntSwissKnifeImpl : public IntegerFacade<NodeImpl> {
public:
    IntSwissKnifeImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override { return m_formulas.VariablesReadable() ? RO : NA; }

protected:
    int64_t DoGetInt(bool verify, bool ignoreCache) override;
    void DoSetInt(int64_t value, bool verify) override;
    bool DoIsCacheValid() const override { return m_formulas.VariablesCacheValid(); }

private:
    FormulaSet m_formulas;
    Formula m_formula;
};

// What converters share: the formulas, the converted node and the slope.
struct ConverterCore {
    FormulaSet formulas;
    Formula to, from;
    RefName valueName;
    ValueRef value;
    ESlope slope = Automatic;

    void Read(PropertyReader& props, bool integerMode);
    void Link(NodeImpl& owner);
    EAccessMode AccessMode() const;
    // The converter's value for the node's value v, and back.
    FormulaValue From(const NodeImpl& owner, FormulaValue v) const;
    FormulaValue To(const NodeImpl& owner, FormulaValue v) const;
    FormulaValue NodeValue(bool ignoreCache) const;
    void SetNodeValue(const FormulaValue& v, bool verify) const;
    // The converter's range: the node's range converted (both ends, in either order).
    bool Range(const NodeImpl& owner, double& lo, double& hi) const;
};

class ConverterImpl : public FloatFacade<NodeImpl> {
public:
    ConverterImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override { return m_core.AccessMode(); }

protected:
    double DoGetFloat(bool verify, bool ignoreCache) override;
    void DoSetFloat(double value, bool verify) override;
    double DoMin() override;
    double DoMax() override;
    bool DoIsCacheValid() const override;

private:
    ConverterCore m_core;
};

class IntConverterImpl : public IntegerFacade<NodeImpl> {
public:
    IntConverterImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override { return m_core.AccessMode(); }

protected:
    int64_t DoGetInt(bool verify, bool ignoreCache) override;
    void DoSetInt(int64_t value, bool verify) override;
    int64_t DoMin() override;
    int64_t DoMax() override;
    bool DoIsCacheValid() const override;

private:
    ConverterCore m_core;
};

}  // namespace Corvane::GenApi::impl
