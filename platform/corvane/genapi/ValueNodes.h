// Nodes that hold their value themselves or take it from another node: Integer, Float, String,
// Boolean, Command, Enumeration, EnumEntry, Category, and the plain Node. Each kind is defined in
// the file named after its class; Integer and Float share ValueSource.h.
#pragma once

#include <string>
#include <vector>

#include "genapi/ValueFacades.h"
#include "genapi/ValueSource.h"

namespace Corvane::GenApi::impl {

// Puts the value interfaces of a GenICam node map on top of NodeImpl. The number and string
// classes reach their interface through facades, which leave the Do... methods to be filled in
// here; the others implement theirs directly. Integer and Float pass the value itself to a
// ValueSource and its limits to a NumberBounds. A reference lives in two stages: a RefName holds
// the name, and a ValueRef or pointer beside it holds the target, so a node that refers elsewhere
// must have been through Link before its value is used.
class IntegerImpl : public IntegerFacade<NodeImpl> {
public:
    IntegerImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    // An indexed source counts as terminal as well, even when the selected entry is itself a
    // reference: only a plain <pValue> makes this false.
    bool IsTerminal() const override { return m_source.kind != ValueSource<int64_t>::Kind::Ref; }

protected:
    int64_t DoGetInt(bool verify, bool ignoreCache) override;
    void DoSetInt(int64_t value, bool verify) override;
    int64_t DoMin() override;
    int64_t DoMax() override;
    int64_t DoInc() override;
    // Returned by value, so a caller can keep or change the list without touching the node's
    // bounds. An empty list means that no set of valid values was read.
    std::vector<int64_t> ValidValues() override { return m_bounds.validValues; }
    bool DoIsCacheValid() const override;

private:
    // Mutable because const methods such as NaturalAccessMode need it, while ValueSource's
    // AccessMode and Selected are not const: Selected hands out a pointer through which Set
    // writes.
    mutable ValueSource<int64_t> m_source;
    NumberBounds<int64_t> m_bounds;
};

class FloatImpl : public FloatFacade<NodeImpl> {
public:
    FloatImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    bool IsTerminal() const override { return m_source.kind != ValueSource<double>::Kind::Ref; }

protected:
    double DoGetFloat(bool verify, bool ignoreCache) override;
    void DoSetFloat(double value, bool verify) override;
    double DoMin() override;
    double DoMax() override;
    // NumberBounds<double> reports a missing increment as 0, where the integer version gives 1, so
    // a float needs this extra question before DoInc can be used as a step.
    bool DoHasInc() override;
    double DoInc() override;
    std::vector<double> ValidValues() override { return m_bounds.validValues; }
    bool DoIsCacheValid() const override;

private:
    mutable ValueSource<double> m_source;
    NumberBounds<double> m_bounds;
};

class StringImpl : public StringFacade<NodeImpl> {
public:
    StringImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    // Goes by the name and not by m_ref, so the answer does not depend on whether the reference
    // has been resolved yet.
    bool IsTerminal() const override { return m_name.Empty(); }

protected:
    std::string DoGetString(bool verify, bool ignoreCache) override;
    void DoSetString(const std::string& value, bool verify) override;
    int64_t DoMaxLength() override;

private:
    std::string m_value;
    RefName m_name;
    IString* m_ref = nullptr;
    NodeImpl* m_refNode = nullptr;
};

class BooleanImpl : public NodeImpl, public virtual IBoolean {
public:
    BooleanImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    bool IsTerminal() const override { return m_name.Empty(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBoolean; }

    void SetValue(bool Value, bool Verify = true) override;
    IBoolean& operator=(bool Value) override;
    bool GetValue(bool Verify = false, bool IgnoreCache = false) const override;
    // Takes GetValue's defaults: no verification, and a cached value will do.
    bool operator()() const override { return GetValue(); }

    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    // Without a reference nothing outside the node can go stale, so the answer is true; otherwise
    // it is whatever the referenced node says about its own cache.
    bool IsValueCacheValid() const override { return !m_ref || m_ref.IsCacheValid(); }

private:
    bool m_value = false;
    // Held as int64_t and not as bool because a ValueRef is read and written as a number. The
    // defaults are 1 and 0.
    int64_t m_on = 1, m_off = 0;
    RefName m_name;
    ValueRef m_ref;
};

class CommandImpl : public NodeImpl, public virtual ICommand {
public:
    CommandImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICommand; }

    void Execute(bool Verify = true) override;
    // Runs with verification on, since that is Execute's default; call Execute(false) to do
    // without it.
    void operator()() override { Execute(); }
    bool IsDone(bool Verify = true) override;

    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    // A command never offers its state as cached, so a caller that asks first has no cached state
    // to rely on. Boolean and Enumeration can answer true here.
    bool IsValueCacheValid() const override { return false; }

private:
    int64_t CommandValue();
    RefName m_name, m_commandName;
    ValueRef m_ref, m_commandRef;
    int64_t m_command = 1;
    bool m_local = false;
    bool m_running = false;
};

// EnumerationImpl comes first but keeps pointers to entries and returns them. Pointers and
// references need no more than this declaration, so the full class can follow later.
class EnumEntryImpl;

class EnumerationImpl : public NodeImpl, public virtual IEnumeration {
public:
    EnumerationImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override;
    bool IsTerminal() const override { return m_name.Empty(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }

    void GetSymbolics(StringList_t& Symbolics) override;
    void GetEntries(NodeList_t& Entries) override;
    IEnumeration& operator=(const GenICam::gcstring& ValueStr) override;
    void SetIntValue(int64_t Value, bool Verify = true) override;
    GenICam::gcstring operator*() override;
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
    IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override;
    IEnumEntry* GetEntry(const int64_t IntValue) override;
    IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;

    INode* GetNode() override { return this; }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return !m_ref || m_ref.IsCacheValid(); }

    // Hands out the node's own vector without copying it, so the reference must not outlive the
    // enumeration. GetEntries is the interface's way to the entries; this one gives the concrete
    // type, and with it Symbolic().
    const std::vector<EnumEntryImpl*>& Entries() const { return m_entries; }

private:
    // The entries available now, comma-separated ("none" when there are none).
    std::string AvailableNames() const;
    // Up to five available entries spelled like `symbolic`, quoted; empty when none is close.
    std::string ClosestAvailableNames(const std::string& symbolic) const;
    EnumEntryImpl* FindEntry(int64_t value) const;
    std::vector<RefName> m_entryNames;
    std::vector<EnumEntryImpl*> m_entries;
    int64_t m_value = 0;
    RefName m_name;
    ValueRef m_ref;
};

class EnumEntryImpl : public NodeImpl, public virtual IEnumEntry {
public:
    EnumEntryImpl(NodeMapImpl& map, PropertyReader& props);
    // An entry is a constant of its enumeration, so it is read-only by nature. Choosing an entry
    // is done on the EnumerationImpl, with SetIntValue or FromString.
    EAccessMode NaturalAccessMode() const override { return RO; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumEntry; }

    int64_t GetValue() override { return m_value; }
    GenICam::gcstring GetSymbolic() const override { return m_symbolic.c_str(); }
    double GetNumericValue() override { return m_numeric; }
    bool IsSelfClearing() override { return m_selfClearing; }

    INode* GetNode() override { return this; }
    // Both flags are ignored: the text is held in the entry itself, so there is nothing to fetch
    // again. For the same reason IsValueCacheValid is always true.
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override { return m_symbolic.c_str(); }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return true; }

    // The same text as GetSymbolic, without building a gcstring. The reference is good only while
    // the entry lives.
    const std::string& Symbolic() const { return m_symbolic; }

private:
    int64_t m_value = 0;
    // Separate from m_value because it is a double: it can hold a number such as 0.5, which the
    // int64_t cannot.
    double m_numeric = 0;
    std::string m_symbolic;
    bool m_selfClearing = false;
};

class CategoryImpl : public NodeImpl, public virtual ICategory {
public:
    CategoryImpl(NodeMapImpl& map, PropertyReader& props);
    void Link() override;
    EAccessMode NaturalAccessMode() const override { return RO; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICategory; }

    void GetFeatures(FeatureList_t& Features) const override;

    INode* GetNode() override { return this; }
    // A category groups features and has no value, so its text is empty whatever the flags say.
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override { return ""; }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return true; }

private:
    std::vector<RefName> m_featureNames;
};

// Reports intfIBase because it adds no value interface: it can be found and asked for its access
// mode, but not read or written as a value. Linking is left to NodeImpl.
class PlainNodeImpl : public NodeImpl {
public:
    PlainNodeImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {}
    EAccessMode NaturalAccessMode() const override { return RO; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBase; }
};

}  // namespace Corvane::GenApi::impl
