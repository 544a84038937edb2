// The public behaviour shared by every node of one value type, whatever holds the value: access
// checks, range checks, text conversion and change notification. IntegerFacade serves Integer,
// IntReg, MaskedIntReg, IntSwissKnife and IntConverter; FloatFacade serves Float, FloatReg,
// SwissKnife and Converter; StringFacade serves String and StringReg. A kind supplies the Do*
// operations.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "genapi/NodeImpl.h"
#include "genapi/ValueText.h"

namespace Corvane::GenApi::impl {

// Puts the integer interface on top of a node class given as Base. The public methods take the
// lock or open a mutation, check access and range, and then call the virtual Do* functions, so a
// kind implements just the raw operations. Members of Base are reached through this-> because Base
// is a template parameter.
template <class Base>
class IntegerFacade : public Base, public virtual IInteger {
public:
    IntegerFacade(NodeMapImpl& map, PropertyReader& props) : Base(map, props) {
        if (auto p = props.Take("Unit")) m_unit = p->text;
        if (auto p = props.Take("Representation"))
            m_representation = props.template Enum<ERepresentation, ERepresentationClass>(*p, "representation");
    }

    // The checks run inside the mutation and before DoSetInt, so a rejected value does not reach
    // the storage. Verify false skips the range check but not the access check, and is passed on
    // to DoSetInt.
    void SetValue(int64_t Value, bool Verify = true) override {
        this->Mutate([&] {
            this->CheckWritable();
            if (Verify) CheckRange(Value);
            DoSetInt(Value, Verify);
        });
    }
    IInteger& operator=(int64_t Value) override {
        SetValue(Value);
        return *this;
    }
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override {
        auto lock = this->Lock();
        this->CheckReadable();
        const int64_t value = m_valueMemo.Get(this->Stamp(), [&] { return DoGetInt(Verify, IgnoreCache); });
        // Checked outside the memo, so a verified read tests the value even if it was evaluated
        // earlier in the operation.
        if (Verify) CheckRange(value);
        return value;
    }
    int64_t operator()() override { return GetValue(); }
    int64_t operator*() override { return GetValue(); }
    // An imposed minimum can only narrow the range: with DoMin at 0, imposing -5 still gives 0 and
    // imposing 10 gives 10. GetMax mirrors this.
    int64_t GetMin() override {
        auto lock = this->Lock();
        return m_minMemo.Get(this->Stamp(), [&] { return std::max(DoMin(), m_imposedMin); });
    }
    int64_t GetMax() override {
        auto lock = this->Lock();
        return m_maxMemo.Get(this->Stamp(), [&] { return std::min(DoMax(), m_imposedMax); });
    }
    EIncMode GetIncMode() override {
        auto lock = this->Lock();
        // A list of valid values wins over an increment. Without one the mode is fixedIncrement,
        // as an integer has at least the increment 1.
        return ValidValues().empty() ? fixedIncrement : listIncrement;
    }
    int64_t GetInc() override {
        auto lock = this->Lock();
        const int64_t inc = m_incMemo.Get(this->Stamp(), [&] { return DoInc(); });
        // Zero and negative increments are reported as 1, so a caller can divide by the result or
        // step with it.
        return inc > 0 ? inc : 1;
    }
    int64_autovector_t GetListOfValidValues(bool bounded = true) override {
        auto lock = this->Lock();
        int64_autovector_t list;
        // GetMin and GetMax lock again while this lock is held, so Lock() has to be re-entrant.
        // The bounds include imposed limits. The result is empty for a node without a list.
        const int64_t lo = bounded ? GetMin() : std::numeric_limits<int64_t>::min();
        const int64_t hi = bounded ? GetMax() : std::numeric_limits<int64_t>::max();
        for (int64_t v : ValidValues())
            if (v >= lo && v <= hi) list.push_back(v);
        return list;
    }
    ERepresentation GetRepresentation() override {
        return m_representation == _UndefinedRepresentation ? PureNumber : m_representation;
    }
    GenICam::gcstring GetUnit() const override { return m_unit.c_str(); }
    // Changes the limit and reports the change, but neither tests nor adjusts the current value.
    // Passing the smallest int64_t lifts the limit again.
    void ImposeMin(int64_t Value) override {
        this->Mutate([&] {
            m_imposedMin = Value;
            this->Changed();
        });
    }
    void ImposeMax(int64_t Value) override {
        this->Mutate([&] {
            m_imposedMax = Value;
            this->Changed();
        });
    }

    // IValue
    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
        return FormatInteger(GetValue(Verify, IgnoreCache), GetRepresentation()).c_str();
    }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
        int64_t value = 0;
        if (!ParseInteger(ValueStr.c_str(), value))
            this->Fail(GENICAM_ERR_INVALID_ARGUMENT, std::string("'") + ValueStr.c_str() + "' is not an integer");
        // Goes through SetValue, so text input gets the same access and range checks as a number.
        SetValue(value, Verify);
    }
    bool IsValueCacheValid() const override { return DoIsCacheValid(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }

protected:
    // The facade calls the Do* functions with the lock held or inside a mutation, and after the
    // access check where a value is read or written. Implementations need not repeat either.
    virtual int64_t DoGetInt(bool verify, bool ignoreCache) = 0;
    virtual void DoSetInt(int64_t value, bool verify) = 0;
    // The defaults describe an unrestricted integer: full range, increment 1, no list and no cache
    // that could be stale.
    virtual int64_t DoMin() { return std::numeric_limits<int64_t>::min(); }
    virtual int64_t DoMax() { return std::numeric_limits<int64_t>::max(); }
    virtual int64_t DoInc() { return 1; }
    virtual std::vector<int64_t> ValidValues() { return {}; }
    virtual bool DoIsCacheValid() const { return true; }

    // Tests the limits first, then either the list or the increment. Used for values to be written
    // and, on request, for values just read.
    void CheckRange(int64_t value) {
        const int64_t lo = GetMin(), hi = GetMax();
        if (value < lo)
            this->Fail(GENICAM_ERR_OUT_OF_RANGE,
                       "the value " + std::to_string(value) + " is less than the minimum " + std::to_string(lo));
        if (value > hi)
            this->Fail(GENICAM_ERR_OUT_OF_RANGE,
                       "the value " + std::to_string(value) + " is greater than the maximum " + std::to_string(hi));
        // If there is a list, it alone decides which values within the limits are allowed, and the
        // increment is ignored.
        const std::vector<int64_t> list = ValidValues();
        if (!list.empty()) {
            if (std::find(list.begin(), list.end(), value) == list.end())
                this->Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " is not in the list of valid values");
            return;
        }
        const int64_t inc = GetInc();
        // Steps are counted from the minimum: with minimum 10 and increment 4, 18 passes (8 % 4 is
        // 0) and 20 fails (10 % 4 is 2). If the minimum is the smallest int64_t there is no
        // meaningful starting point, and the test is skipped. Unsigned arithmetic keeps the
        // difference from overflowing in wide ranges.
        if (inc > 1 && lo != std::numeric_limits<int64_t>::min() &&
            (static_cast<uint64_t>(value) - static_cast<uint64_t>(lo)) % static_cast<uint64_t>(inc) != 0)
            this->Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " does not fit the increment " +
                                                     std::to_string(inc) + " from the minimum " + std::to_string(lo));
    }

    // Within one operation a node read through several paths is evaluated once.
    Memo<int64_t> m_valueMemo, m_minMemo, m_maxMemo, m_incMemo;
    std::string m_unit;
    ERepresentation m_representation = _UndefinedRepresentation;
    // The extreme values mean that nothing is imposed, since max and min with them leave DoMin and
    // DoMax as they are.
    int64_t m_imposedMin = std::numeric_limits<int64_t>::min();
    int64_t m_imposedMax = std::numeric_limits<int64_t>::max();
};

// The floating point counterpart of IntegerFacade, with the same path from public method through
// lock and checks to the Do* functions. It differs in that an increment is optional, and that
// notation and precision control the text form.
template <class Base>
class FloatFacade : public Base, public virtual IFloat {
public:
    FloatFacade(NodeMapImpl& map, PropertyReader& props) : Base(map, props) {
        if (auto p = props.Take("Unit")) m_unit = p->text;
        if (auto p = props.Take("Representation"))
            m_representation = props.template Enum<ERepresentation, ERepresentationClass>(*p, "representation");
        if (auto p = props.Take("DisplayNotation"))
            m_notation = props.template Enum<EDisplayNotation, EDisplayNotationClass>(*p, "display notation");
        if (auto p = props.Take("DisplayPrecision")) {
            m_precision = props.Int(*p);
            // 17 significant digits are enough to tell any two doubles apart, so more would add
            // nothing. Without the property the precision stays at 6.
            if (m_precision < 0 || m_precision > 17) props.Fail(p->line, "<DisplayPrecision> must be 0 to 17");
        }
    }

    void SetValue(double Value, bool Verify = true) override {
        this->Mutate([&] {
            this->CheckWritable();
            // Tested even when Verify is false. CheckRange could not catch it, because every
            // comparison with NaN is false and the value would pass both limits.
            if (std::isnan(Value)) this->Fail(GENICAM_ERR_INVALID_ARGUMENT, "the value is not a number");
            if (Verify) CheckRange(Value);
            DoSetFloat(Value, Verify);
        });
    }
    IFloat& operator=(double Value) override {
        SetValue(Value);
        return *this;
    }
    double GetValue(bool Verify = false, bool IgnoreCache = false) override {
        auto lock = this->Lock();
        this->CheckReadable();
        const double value = m_valueMemo.Get(this->Stamp(), [&] { return DoGetFloat(Verify, IgnoreCache); });
        if (Verify) CheckRange(value);
        return value;
    }
    double operator()() override { return GetValue(); }
    double operator*() override { return GetValue(); }
    double GetMin() override {
        auto lock = this->Lock();
        // DoMin is finite by default, so an infinite value fails a verified write even on a node
        // that declares no limits.
        return m_minMemo.Get(this->Stamp(), [&] { return std::max(DoMin(), m_imposedMin); });
    }
    double GetMax() override {
        auto lock = this->Lock();
        return m_maxMemo.Get(this->Stamp(), [&] { return std::min(DoMax(), m_imposedMax); });
    }
    bool HasInc() override {
        auto lock = this->Lock();
        return DoHasInc();
    }
    EIncMode GetIncMode() override {
        auto lock = this->Lock();
        // As for integers, a list takes precedence over an increment; a float with neither reports
        // noIncrement.
        if (!ValidValues().empty()) return listIncrement;
        return DoHasInc() ? fixedIncrement : noIncrement;
    }
    double GetInc() override {
        auto lock = this->Lock();
        // Asking for a missing increment is an error and does not return 0, so callers should ask
        // HasInc first.
        if (!DoHasInc()) this->Fail(GENICAM_ERR_ACCESS, "the node has no increment");
        return m_incMemo.Get(this->Stamp(), [&] { return DoInc(); });
    }
    double_autovector_t GetListOfValidValues(bool bounded = true) override {
        auto lock = this->Lock();
        double_autovector_t list;
        // Infinite bounds let every listed value through when the caller does not want the limits
        // applied.
        const double lo = bounded ? GetMin() : -std::numeric_limits<double>::infinity();
        const double hi = bounded ? GetMax() : std::numeric_limits<double>::infinity();
        for (double v : ValidValues())
            if (v >= lo && v <= hi) list.push_back(v);
        return list;
    }
    ERepresentation GetRepresentation() override {
        return m_representation == _UndefinedRepresentation ? PureNumber : m_representation;
    }
    GenICam::gcstring GetUnit() const override { return m_unit.c_str(); }
    EDisplayNotation GetDisplayNotation() const override { return m_notation; }
    int64_t GetDisplayPrecision() const override { return m_precision; }
    // Stores the limit and reports the change, leaving the current value alone. Negative infinity
    // lifts the limit.
    void ImposeMin(double Value) override {
        this->Mutate([&] {
            m_imposedMin = Value;
            this->Changed();
        });
    }
    void ImposeMax(double Value) override {
        this->Mutate([&] {
            m_imposedMax = Value;
            this->Changed();
        });
    }

    // IValue
    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
        // Uses the node's display settings, whereas the messages in CheckRange use 17 digits so
        // that a value just outside a limit does not look equal to it.
        return FormatFloat(GetValue(Verify, IgnoreCache), m_notation, m_precision).c_str();
    }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
        double value = 0;
        if (!ParseFloat(ValueStr.c_str(), value))
            this->Fail(GENICAM_ERR_INVALID_ARGUMENT, std::string("'") + ValueStr.c_str() + "' is not a number");
        SetValue(value, Verify);
    }
    bool IsValueCacheValid() const override { return DoIsCacheValid(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }

protected:
    virtual double DoGetFloat(bool verify, bool ignoreCache) = 0;
    virtual void DoSetFloat(double value, bool verify) = 0;
    virtual double DoMin() { return -std::numeric_limits<double>::max(); }
    virtual double DoMax() { return std::numeric_limits<double>::max(); }
    // A kind with an increment has to override both DoHasInc and DoInc: GetInc fails and
    // CheckRange skips the step test as long as DoHasInc returns false.
    virtual bool DoHasInc() { return false; }
    virtual double DoInc() { return 0.0; }
    virtual std::vector<double> ValidValues() { return {}; }
    virtual bool DoIsCacheValid() const { return true; }

    void CheckRange(double value) {
        const double lo = GetMin(), hi = GetMax();
        if (value < lo)
            this->Fail(GENICAM_ERR_OUT_OF_RANGE,
                       "the value " + FormatFloat(value, fnAutomatic, 17) + " is less than the minimum " + FormatFloat(lo, fnAutomatic, 17));
        if (value > hi)
            this->Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + FormatFloat(value, fnAutomatic, 17) +
                                                     " is greater than the maximum " + FormatFloat(hi, fnAutomatic, 17));
        if (DoHasInc()) {
            const double inc = DoInc();
            // An increment of 0, which is the DoInc default, would divide by zero below, and an
            // infinite minimum gives no point to count from.
            if (inc > 0 && std::isfinite(lo)) {
                const double steps = (value - lo) / inc;
                // The tolerance absorbs binary rounding. With minimum 0 and increment 0.1, the
                // value 0.3 gives about 2.9999999999999996 steps and passes, while 0.25 gives 2.5
                // and fails.
                if (std::fabs(steps - std::round(steps)) > 1e-6)
                    this->Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + FormatFloat(value, fnAutomatic, 17) +
                                                             " does not fit the increment " + FormatFloat(inc, fnAutomatic, 17));
            }
        }
    }

    Memo<double> m_valueMemo, m_minMemo, m_maxMemo, m_incMemo;
    std::string m_unit;
    ERepresentation m_representation = _UndefinedRepresentation;
    EDisplayNotation m_notation = fnAutomatic;
    int64_t m_precision = 6;
    // Infinities stand for no imposed limit, so the bounds of the kind apply unchanged.
    double m_imposedMin = -std::numeric_limits<double>::infinity();
    double m_imposedMax = std::numeric_limits<double>::infinity();
};

// The string version of the facade. Its one value check is the maximum length, and it keeps no
// memo, so each read calls DoGetString.
template <class Base>
class StringFacade : public Base, public virtual IString {
public:
    StringFacade(NodeMapImpl& map, PropertyReader& props) : Base(map, props) {}

    void SetValue(const GenICam::gcstring& Value, bool Verify = true) override {
        this->Mutate([&] {
            this->CheckWritable();
            // The copy ends at the first zero byte, and the length counted is in bytes, not
            // characters: a letter that takes two bytes in UTF-8 counts twice.
            const std::string text = Value.c_str();
            // Applies whatever Verify says, so DoSetString can rely on the text being no longer
            // than DoMaxLength.
            if (static_cast<int64_t>(text.size()) > DoMaxLength())
                this->Fail(GENICAM_ERR_OUT_OF_RANGE, "the text has " + std::to_string(text.size()) +
                                                         " bytes, more than the maximum length " +
                                                         std::to_string(DoMaxLength()));
            DoSetString(text, Verify);
        });
    }
    IString& operator=(const GenICam::gcstring& Value) override {
        SetValue(Value);
        return *this;
    }
    GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override {
        auto lock = this->Lock();
        this->CheckReadable();
        return DoGetString(Verify, IgnoreCache).c_str();
    }
    GenICam::gcstring operator()() override { return GetValue(); }
    GenICam::gcstring operator*() override { return GetValue(); }
    int64_t GetMaxLength() override {
        auto lock = this->Lock();
        return DoMaxLength();
    }

    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
        return GetValue(Verify, IgnoreCache);
    }
    // Text needs no parsing here, so this is a plain write with the same access and length checks.
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override { SetValue(ValueStr, Verify); }
    bool IsValueCacheValid() const override { return DoIsCacheValid(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }

protected:
    virtual std::string DoGetString(bool verify, bool ignoreCache) = 0;
    virtual void DoSetString(const std::string& value, bool verify) = 0;
    // Has no default, because the limit depends on the storage: a string register returns its
    // length in bytes. It is called both under the lock and inside a mutation.
    virtual int64_t DoMaxLength() = 0;
    virtual bool DoIsCacheValid() const { return true; }
};

}  // namespace Corvane::GenApi::impl
