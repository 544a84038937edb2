// The concrete node classes. Each one is a reference: it forwards every operation to the node
// of a node map that it was given with SetReference (or SetNodeHandle), and throws
// GENICAM_ERR_LOGICAL while it refers to nothing or to a node of another type.
#pragma once

#include <atomic>
#include <vector>

#include "Corvane/GenApi/IBoolean.h"
#include "Corvane/GenApi/ICategory.h"
#include "Corvane/GenApi/ICommand.h"
#include "Corvane/GenApi/IEnumEntry.h"
#include "Corvane/GenApi/IEnumeration.h"
#include "Corvane/GenApi/IFloat.h"
#include "Corvane/GenApi/IInteger.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenApi/IRegister.h"
#include "Corvane/GenApi/ISelectorDigit.h"
#include "Corvane/GenApi/IString.h"

namespace Corvane {
namespace GenApi {

class CORVANE_API Node : public virtual INode {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    Node();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit Node(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~Node();

    // Sets the node map the reference belongs to, without binding it to a node.
    // @param pNodeMap  the node map, or null
    void SetNodeMap(INodeMap* pNodeMap);
    // The node this object refers to, as an opaque handle.
    NodeHandle GetNodeHandle() const;
    // Binds the reference to the node of a handle taken from GetNodeHandle.
    // @param handle  the node handle; null unbinds the reference
    void SetNodeHandle(NodeHandle handle);
    // Binds the reference to a node; null unbinds it.
    // @param pBase  the node, as any of its interfaces
    // @throws GENICAM_ERR_DYNAMIC_CAST when the object is not a node
    virtual void SetReference(IBase* pBase);
    // Binds the reference to a node (or to the node another reference refers to); null
    // unbinds it. The node map becomes that of the node.
    // @param pBase  the node
    void SetReference(INode* pBase);
    // Binds the reference to a selector node; null unbinds it.
    // @param pBase  the selector node
    // @throws GENICAM_ERR_DYNAMIC_CAST when the object is not a node
    void SetReference(ISelector* pBase);

    // IBase
    virtual EAccessMode GetAccessMode() const;
    // ISelector
    virtual bool IsSelector() const;
    virtual void GetSelectedFeatures(FeatureList_t& list) const;
    virtual void GetSelectingFeatures(FeatureList_t& list) const;
    // INode
    virtual Corvane::GenICam::gcstring GetName(bool FullQualified = false) const;
    virtual ENameSpace GetNameSpace() const;
    virtual EVisibility GetVisibility() const;
    virtual void InvalidateNode();
    virtual bool IsCachable() const;
    virtual EYesNo IsAccessModeCacheable() const;
    virtual ECachingMode GetCachingMode() const;
    virtual int64_t GetPollingTime() const;
    virtual Corvane::GenICam::gcstring GetToolTip() const;
    virtual Corvane::GenICam::gcstring GetDescription() const;
    virtual Corvane::GenICam::gcstring GetDisplayName() const;
    virtual Corvane::GenICam::gcstring GetDeviceName() const;
    virtual void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const;
    virtual void GetParents(NodeList_t& Parents) const;
    virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback);
    virtual bool DeregisterCallback(CallbackHandleType hCallback);
    virtual INodeMap* GetNodeMap() const;
    virtual Corvane::GenICam::gcstring GetEventID() const;
    virtual bool IsStreamable() const;
    virtual void GetPropertyNames(Corvane::GenICam::gcstring_vector& PropertyNames) const;
    virtual bool GetProperty(const Corvane::GenICam::gcstring& PropertyName, Corvane::GenICam::gcstring& ValueStr,
                             Corvane::GenICam::gcstring& AttributeStr);
    virtual void ImposeAccessMode(EAccessMode ImposedAccessMode);
    virtual void ImposeVisibility(EVisibility ImposedVisibility);
    virtual INode* GetAlias() const;
    virtual INode* GetCastAlias() const;
    virtual Corvane::GenICam::gcstring GetDocuURL() const;
    virtual bool IsDeprecated() const;
    virtual EInterfaceType GetPrincipalInterfaceType() const;
    virtual bool IsFeature() const;

protected:
    // The referenced node; throws GENICAM_ERR_LOGICAL when there is none.
    INode* Target() const;
    INodeMap* m_pNodeMap;
    // The referenced node as the interface the typed references call, found once per
    // reference (a cast per call was a tenth of a feature read); cleared with the reference.
    mutable std::atomic<IInteger*> m_asInteger{nullptr};
    mutable std::atomic<IFloat*> m_asFloat{nullptr};

private:
    INode* m_pNode;
};

class CORVANE_API ValueNode : public virtual Node, public virtual IValue {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    ValueNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit ValueNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~ValueNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual INode* GetNode();
    virtual Corvane::GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false);
    virtual void FromString(const Corvane::GenICam::gcstring& ValueStr, bool Verify = true);
    virtual bool IsValueCacheValid() const;

protected:
    IValue* ValueTarget() const;
};

class CORVANE_API IntegerNode : public virtual ValueNode, public virtual IInteger {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    IntegerNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit IntegerNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~IntegerNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void SetValue(int64_t Value, bool Verify = true);
    virtual IInteger& operator=(int64_t Value);
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false);
    virtual int64_t operator()();
    virtual int64_t operator*();
    virtual int64_t GetMin();
    virtual int64_t GetMax();
    virtual EIncMode GetIncMode();
    virtual int64_t GetInc();
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true);
    virtual ERepresentation GetRepresentation();
    virtual Corvane::GenICam::gcstring GetUnit() const;
    virtual void ImposeMin(int64_t Value);
    virtual void ImposeMax(int64_t Value);
    // The float node that this integer is an alias of, or null.
    IFloat* GetFloatAlias();

protected:
    IInteger* IntegerTarget() const;
};

class CORVANE_API FloatNode : public virtual ValueNode, public virtual IFloat {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    FloatNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit FloatNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~FloatNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void SetValue(double Value, bool Verify = true);
    virtual IFloat& operator=(double Value);
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false);
    virtual double operator()();
    virtual double operator*();
    virtual double GetMin();
    virtual double GetMax();
    virtual bool HasInc();
    virtual EIncMode GetIncMode();
    virtual double GetInc();
    virtual double_autovector_t GetListOfValidValues(bool bounded = true);
    virtual ERepresentation GetRepresentation();
    virtual Corvane::GenICam::gcstring GetUnit() const;
    virtual EDisplayNotation GetDisplayNotation() const;
    virtual int64_t GetDisplayPrecision() const;
    virtual void ImposeMin(double Value);
    virtual void ImposeMax(double Value);
    // The integer node this float is a cast alias of, or null.
    IInteger* GetIntAlias();
    // The enumeration node this float is a cast alias of, or null.
    IEnumeration* GetEnumAlias();

protected:
    IFloat* FloatTarget() const;
};

class CORVANE_API StringNode : public virtual ValueNode, public virtual IString {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    StringNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit StringNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~StringNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void SetValue(const Corvane::GenICam::gcstring& Value, bool Verify = true);
    virtual IString& operator=(const Corvane::GenICam::gcstring& Value);
    virtual Corvane::GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false);
    virtual Corvane::GenICam::gcstring operator()();
    virtual Corvane::GenICam::gcstring operator*();
    virtual int64_t GetMaxLength();

protected:
    IString* StringTarget() const;
};

class CORVANE_API BooleanNode : public virtual ValueNode, public virtual IBoolean {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    BooleanNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit BooleanNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~BooleanNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void SetValue(bool Value, bool Verify = true);
    virtual IBoolean& operator=(bool Value);
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) const;
    virtual bool operator()() const;

protected:
    IBoolean* BooleanTarget() const;
};

class CORVANE_API CommandNode : public virtual ValueNode, public virtual ICommand {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    CommandNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit CommandNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~CommandNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void Execute(bool Verify = true);
    virtual void operator()();
    virtual bool IsDone(bool Verify = true);

protected:
    ICommand* CommandTarget() const;
};

class CORVANE_API CategoryNode : public virtual ValueNode, public virtual ICategory {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    CategoryNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit CategoryNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~CategoryNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void GetFeatures(FeatureList_t& Features) const;

protected:
    ICategory* CategoryTarget() const;
};

class CORVANE_API EnumNode : public virtual ValueNode, public virtual IEnumeration {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    EnumNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit EnumNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~EnumNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void GetSymbolics(StringList_t& Symbolics);
    virtual void GetEntries(NodeList_t& Entries);
    virtual IEnumeration& operator=(const Corvane::GenICam::gcstring& ValueStr);
    virtual void SetIntValue(int64_t Value, bool Verify = true);
    virtual Corvane::GenICam::gcstring operator*();
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false);
    virtual IEnumEntry* GetEntryByName(const Corvane::GenICam::gcstring& Symbolic);
    virtual IEnumEntry* GetEntry(const int64_t IntValue);
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false);

protected:
    IEnumeration* EnumerationTarget() const;
};

class CORVANE_API EnumEntryNode : public virtual ValueNode, public virtual IEnumEntry {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    EnumEntryNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit EnumEntryNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~EnumEntryNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual int64_t GetValue();
    virtual Corvane::GenICam::gcstring GetSymbolic() const;
    virtual double GetNumericValue();
    virtual bool IsSelfClearing();

protected:
    IEnumEntry* EnumEntryTarget() const;
};

class CORVANE_API RegisterNode : public virtual ValueNode, public virtual IRegister {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    RegisterNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit RegisterNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~RegisterNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true);
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false);
    virtual int64_t GetLength();
    virtual int64_t GetAddress();

protected:
    IRegister* RegisterTarget() const;
};

class CORVANE_API IntRegNode : public IntegerNode, public RegisterNode {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    IntRegNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit IntRegNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~IntRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

class CORVANE_API FloatRegNode : public FloatNode, public RegisterNode {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    FloatRegNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit FloatRegNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~FloatRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

class CORVANE_API StringRegNode : public StringNode, public RegisterNode {
public:
    // A reference to no node yet: the node calls throw GENICAM_ERR_LOGICAL until
    // SetReference or SetNodeHandle binds it.
    StringRegNode();
    // A reference to a node of a node map.
    // @param pNode  the node to refer to; null leaves the reference unbound
    explicit StringRegNode(INode* pNode);
    // Drops the reference; the node itself stays in its node map.
    virtual ~StringRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

// The selectors of a feature (and their selectors), iterated like the digits of a counter.
class CORVANE_API CSelectorSet : public Node, public ISelectorDigit {
public:
    // The selectors of a feature, collected once here.
    // @param pBase  the feature; null gives an empty set
    // @throws GENICAM_ERR_DYNAMIC_CAST when the object is not a node
    explicit CSelectorSet(IBase* pBase = 0);
    // Drops the reference; the node itself stays in its node map.
    virtual ~CSelectorSet();

    // True when the feature has no selector.
    bool IsEmpty();
    virtual bool SetFirst();
    virtual bool SetNext(bool Tick = true);
    virtual void Restore();
    virtual Corvane::GenICam::gcstring ToString();
    // The selectors of the set, outermost first.
    // @param SelectorList  cleared, then filled with the selectors
    // @param Incremental  true for only the selectors that the last SetFirst or SetNext changed
    virtual void GetSelectorList(FeatureList_t& SelectorList, bool Incremental = false);

private:
    void Collect();
    std::vector<IValue*> m_selectors;
    std::vector<std::vector<Corvane::GenICam::gcstring> > m_values;
    std::vector<Corvane::GenICam::gcstring> m_saved;
    std::vector<size_t> m_positions;
    std::vector<bool> m_changed;
};

}  // namespace GenApi
}  // namespace Corvane
