// The concrete node classes. Each one is a reference: it forwards every operation to the node
// of a node map that it was given with SetReference (or SetNodeHandle), and throws
// GENICAM_ERR_LOGICAL while it refers to nothing or to a node of another type.
#pragma once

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
    Node();
    explicit Node(INode* pNode);
    virtual ~Node();

    void SetNodeMap(INodeMap* pNodeMap);
    // The node this object refers to, as an opaque handle.
    NodeHandle GetNodeHandle() const;
    void SetNodeHandle(NodeHandle handle);
    virtual void SetReference(IBase* pBase);
    void SetReference(INode* pBase);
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

private:
    INode* m_pNode;
};

class CORVANE_API ValueNode : public virtual Node, public virtual IValue {
public:
    ValueNode();
    explicit ValueNode(INode* pNode);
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
    IntegerNode();
    explicit IntegerNode(INode* pNode);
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
    FloatNode();
    explicit FloatNode(INode* pNode);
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
    // The integer or enumeration node this float is a cast alias of, or null.
    IInteger* GetIntAlias();
    IEnumeration* GetEnumAlias();

protected:
    IFloat* FloatTarget() const;
};

class CORVANE_API StringNode : public virtual ValueNode, public virtual IString {
public:
    StringNode();
    explicit StringNode(INode* pNode);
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
    BooleanNode();
    explicit BooleanNode(INode* pNode);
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
    CommandNode();
    explicit CommandNode(INode* pNode);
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
    CategoryNode();
    explicit CategoryNode(INode* pNode);
    virtual ~CategoryNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    virtual void GetFeatures(FeatureList_t& Features) const;

protected:
    ICategory* CategoryTarget() const;
};

class CORVANE_API EnumNode : public virtual ValueNode, public virtual IEnumeration {
public:
    EnumNode();
    explicit EnumNode(INode* pNode);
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
    EnumEntryNode();
    explicit EnumEntryNode(INode* pNode);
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
    RegisterNode();
    explicit RegisterNode(INode* pNode);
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
    IntRegNode();
    explicit IntRegNode(INode* pNode);
    virtual ~IntRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

class CORVANE_API FloatRegNode : public FloatNode, public RegisterNode {
public:
    FloatRegNode();
    explicit FloatRegNode(INode* pNode);
    virtual ~FloatRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

class CORVANE_API StringRegNode : public StringNode, public RegisterNode {
public:
    StringRegNode();
    explicit StringRegNode(INode* pNode);
    virtual ~StringRegNode();
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }
};

// The selectors of a feature (and their selectors), iterated like the digits of a counter.
class CORVANE_API CSelectorSet : public Node, public ISelectorDigit {
public:
    explicit CSelectorSet(IBase* pBase = 0);
    virtual ~CSelectorSet();

    // True when the feature has no selector.
    bool IsEmpty();
    virtual bool SetFirst();
    virtual bool SetNext(bool Tick = true);
    virtual void Restore();
    virtual Corvane::GenICam::gcstring ToString();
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
