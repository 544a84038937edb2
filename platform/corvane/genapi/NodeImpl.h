// The base of every node of the engine: the properties all nodes share (name, visibility, texts,
// pIsImplemented / pIsAvailable / pIsLocked, imposed access mode, aliases, invalidators,
// selectors, polling), the dependency graph, and the INode operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "Corvane/GenApi/GenApi.h"
#include "core/Throw.h"
#include "genapi/EvaluationScope.h"
#include "genapi/XmlDescription.h"

namespace Corvane::GenApi::impl {

class NodeMapImpl;
class NodeImpl;

// The name of a referenced node and the line that names it, resolved when the map is linked.
struct RefName {
    std::string name;
    int line = 0;
    bool Empty() const { return name.empty(); }
};

// Reads the properties of one node description and remembers which were used, so that a
// property no node kind knows is reported.
class PropertyReader {
public:
    explicit PropertyReader(const XmlNode& node);

    const XmlNode& Node() const { return m_node; }
    // The single property of that name, or null; a second occurrence is an error.
    const XmlProperty* Take(const char* name);
    std::vector<const XmlProperty*> TakeAll(const char* name);
    bool Has(const char* name) const;
    // Throws for the first property nobody took.
    void CheckAllUsed() const;

    [[noreturn]] void Fail(int line, const std::string& reason) const;
    int64_t Int(const XmlProperty& p) const;
    double Float(const XmlProperty& p) const;
    bool YesNo(const XmlProperty& p) const;
    RefName Ref(const XmlProperty& p) const;
    EAccessMode AccessMode(const XmlProperty& p) const;
    template <class E, class Class>
    E Enum(const XmlProperty& p, const char* what) const {
        E value{};
        if (!Class::FromString(p.text.c_str(), &value)) Fail(p.line, std::string("invalid ") + what + " '" + p.text + "'");
        return value;
    }

private:
    const XmlNode& m_node;
    std::vector<bool> m_used;
};

// A reference to another node read or written as a number (integer, float, enumeration or
// boolean node), or as a string.
class ValueRef {
public:
    ValueRef() = default;
    explicit ValueRef(NodeImpl* node);

    explicit operator bool() const { return m_node != nullptr; }
    NodeImpl* Node() const { return m_node; }
    bool IsNumeric() const { return m_int || m_float || m_enum || m_bool || m_entry; }
    bool IsFloat() const { return m_float != nullptr; }
    bool IsString() const { return m_string != nullptr; }

    int64_t GetInt(bool verify = false, bool ignoreCache = false) const;
    double GetFloat(bool verify = false, bool ignoreCache = false) const;
    void SetInt(int64_t value, bool verify) const;
    void SetFloat(double value, bool verify) const;
    int64_t IntMin() const;
    int64_t IntMax() const;
    int64_t IntInc() const;
    double FloatMin() const;
    double FloatMax() const;
    bool FloatHasInc() const;
    double FloatInc() const;
    EAccessMode AccessMode() const;
    bool IsCacheValid() const;
    IString* String() const { return m_string; }

private:
    NodeImpl* m_node = nullptr;
    IInteger* m_int = nullptr;
    IFloat* m_float = nullptr;
    IEnumeration* m_enum = nullptr;
    IBoolean* m_bool = nullptr;
    IString* m_string = nullptr;
    IEnumEntry* m_entry = nullptr;
};

// The map's lock, held for one operation on a node inside an evaluation scope. Throws when
// the node's map has been cleared or the operation nests too deeply.
class NodeLock {
public:
    explicit NodeLock(const NodeImpl& node);

private:
    EvaluationScope m_scope;
    std::unique_lock<std::recursive_mutex> m_lock;
};

class NodeImpl : public virtual INode {
public:
    NodeImpl(NodeMapImpl& map, PropertyReader& props);
    ~NodeImpl() override;

    // --- Building -----------------------------------------------------------------------------
    // Resolves the references by name; derived kinds resolve theirs and call this.
    virtual void Link();
    NodeImpl* Resolve(const RefName& ref) const;
    // A numeric node (or, with allowString, a string node).
    ValueRef ResolveValue(const RefName& ref, bool allowString = false) const;
    // Records that this node reads target (a dependency that must not form a cycle).
    void DependOn(NodeImpl* target);
    void Writes(NodeImpl* target);
    [[noreturn]] void LinkError(int line, const std::string& reason) const;

    const std::string& Name() const { return m_name; }
    const std::string& Source() const { return m_source; }
    int Line() const { return m_line; }
    NodeMapImpl& Map() const { return m_map; }

    // --- Engine -------------------------------------------------------------------------------
    // Drops cached values (registers).
    virtual void InvalidateCache() {}
    // The access mode the node's kind gives, before availability, locks and imposed modes.
    virtual EAccessMode NaturalAccessMode() const = 0;
    // True for nodes that hold their value themselves or in a register.
    virtual bool IsTerminal() const { return false; }
    // Locks the node map; throws when the node's map has been cleared.
    NodeLock Lock() const { return NodeLock(*this); }
    void MarkDead() { m_dead = true; }
    bool IsDead() const { return m_dead; }
    // What a node of a cleared map answers: the error, for every call.
    void CheckAlive() const;
    template <class T>
    const T& Alive(const T& property) const {
        CheckAlive();
        return property;
    }
    // Throws when the evaluations nested on this thread use up their stack.
    void CheckNesting() const;
    // When a result computed now would be memoised.
    MemoStamp Stamp() const;
    [[noreturn]] void Fail(Error code, const std::string& message) const;
    void CheckReadable() const;
    void CheckWritable() const;
    // Tells the map that the node's value changed: caches of dependents are dropped and their
    // callbacks fire when the outermost change ends.
    void Changed();
    // Runs a change of the node's value under the map's lock and delivers the callbacks.
    template <class F>
    void Mutate(F&& f);

    // The dependency graph (filled by Link).
    std::vector<NodeImpl*> readChildren, writeChildren, dependents, parents, invalidators, selected, selecting;
    // A category's features: children it lists without reading their values.
    std::vector<NodeImpl*> features;
    std::vector<CallbackHandleType> callbacks;
    // Bookkeeping of the map's change walks (under the map's lock): the last walk that
    // visited the node, and whether its callbacks are due.
    uint64_t walkMark = 0;
    bool pending = false;
    int64_t pollElapsed = 0;
    bool isFeature = false;

    // --- INode --------------------------------------------------------------------------------
    EAccessMode GetAccessMode() const override;
    bool IsSelector() const override;
    void GetSelectedFeatures(FeatureList_t& list) const override;
    void GetSelectingFeatures(FeatureList_t& list) const override;
    void SetReference(IBase* pBase) override;
    GenICam::gcstring GetName(bool FullQualified = false) const override;
    ENameSpace GetNameSpace() const override { return Alive(m_nameSpace); }
    EVisibility GetVisibility() const override;
    void InvalidateNode() override;
    bool IsCachable() const override { return GetCachingMode() != NoCache; }
    EYesNo IsAccessModeCacheable() const override;
    ECachingMode GetCachingMode() const override;
    int64_t GetPollingTime() const override { return Alive(m_pollingTime); }
    GenICam::gcstring GetToolTip() const override { return Alive(m_toolTip).c_str(); }
    GenICam::gcstring GetDescription() const override { return Alive(m_description).c_str(); }
    GenICam::gcstring GetDisplayName() const override;
    GenICam::gcstring GetDeviceName() const override;
    void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const override;
    void GetParents(NodeList_t& Parents) const override;
    CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override;
    bool DeregisterCallback(CallbackHandleType hCallback) override;
    INodeMap* GetNodeMap() const override;
    GenICam::gcstring GetEventID() const override { return Alive(m_eventId).c_str(); }
    bool IsStreamable() const override { return Alive(m_streamable); }
    void GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const override;
    bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                     GenICam::gcstring& AttributeStr) override;
    void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
    void ImposeVisibility(EVisibility ImposedVisibility) override;
    INode* GetAlias() const override { return Alive(m_alias); }
    INode* GetCastAlias() const override { return Alive(m_castAlias); }
    GenICam::gcstring GetDocuURL() const override { return Alive(m_docuUrl).c_str(); }
    bool IsDeprecated() const override { return Alive(m_deprecated); }
    bool IsFeature() const override { return Alive(isFeature); }
    // Why the node is not implemented or not available: the tool tip of the node that says so,
    // or its name; empty when neither flag holds it back.
    std::string UnavailableReason() const;
    const std::string& ToolTipText() const { return m_toolTip; }

protected:
    // The caching mode of the node's own value (registers); other nodes combine their children.
    virtual ECachingMode OwnCachingMode() const { return _UndefinedCachingMode; }
    bool ValueRefReadable(const ValueRef& ref) const;

    NodeMapImpl& m_map;
    std::string m_name, m_source;
    int m_line = 0;
    ENameSpace m_nameSpace = Custom;
    EVisibility m_visibility = Beginner, m_imposedVisibility = _UndefinedVisibility;
    std::string m_toolTip, m_description, m_displayName, m_docuUrl, m_eventId;
    bool m_deprecated = false, m_streamable = false;
    EAccessMode m_imposedAccess = RW, m_runtimeAccess = RW;
    int64_t m_pollingTime = -1;

private:
    RefName m_isImplementedName, m_isAvailableName, m_isLockedName, m_aliasName, m_castAliasName;
    std::vector<RefName> m_invalidatorNames, m_selectedNames;
    ValueRef m_isImplemented, m_isAvailable, m_isLocked;
    NodeImpl* m_alias = nullptr;
    NodeImpl* m_castAlias = nullptr;
    std::vector<XmlProperty> m_properties;
    EAccessMode ComputeAccessMode() const;

    mutable bool m_inAccessMode = false;
    mutable Memo<EAccessMode> m_accessMemo;
    std::atomic<bool> m_dead{false};
};

}  // namespace Corvane::GenApi::impl

#include "genapi/NodeMapImpl.h"

namespace Corvane::GenApi::impl {

template <class F>
void NodeImpl::Mutate(F&& f) {
    EvaluationScope scope;
    CheckNesting();
    m_map.Mutate([&] {
        if (m_dead) Fail(GENICAM_ERR_ACCESS, "the node map that held the node has been cleared");
        f();
    });
}

}  // namespace Corvane::GenApi::impl
