// The concrete node classes of the SDK headers: references that forward to a node of a map.
#include "Corvane/GenApi/Nodes.h"
#include "core/Throw.h"

namespace Corvane::GenApi {

namespace {
// Finds the interface by dynamic_cast and throws when the node lacks it. The node must not be
// null, because the error message asks it for its name; the callers pass what Target returns.
template <class I>
I* Typed(INode* node, const char* interfaceName) {
    I* typed = dynamic_cast<I*>(node);
    if (!typed)
        CORVANE_THROW(GENICAM_ERR_DYNAMIC_CAST, "The node '" << node->GetName().c_str() << "' is no " << interfaceName);
    return typed;
}

// Typed<I>, remembered in `known`: the interface counts only while it is still the referenced
// node's (a reference may be bound to another node since).
template <class I>
I* TypedRemembered(INode* node, std::atomic<I*>& known, const char* interfaceName) {
    // The upcast to INode makes the remembered interface comparable with the node, so a hit costs
    // a load and a comparison instead of a dynamic_cast. The acquire pairs with the release store
    // below.
    if (I* remembered = known.load(std::memory_order_acquire); remembered && static_cast<INode*>(remembered) == node)
        return remembered;
    // Typed throws before the store, so a node without the interface leaves nothing new in known.
    // Threads that miss at the same time for one node each do the cast and store the same pointer.
    I* typed = Typed<I>(node, interfaceName);
    known.store(typed, std::memory_order_release);
    return typed;
}
}  // namespace

// --- Node ----------------------------------------------------------------------------------------

Node::Node() : m_pNodeMap(nullptr), m_pNode(nullptr) {}
// A null node is allowed and gives an unbound reference without a map. A reference passed here is
// stored as it is, whereas SetReference would take the node behind it.
Node::Node(INode* pNode) : m_pNodeMap(pNode ? pNode->GetNodeMap() : nullptr), m_pNode(pNode) {}
Node::~Node() = default;

// Guards the forwarding methods: a reference without a node throws here rather than calling
// through null. The map decides between the two messages, so a feature that was given a map but no
// node is reported as one the device does not have.
INode* Node::Target() const {
    if (!m_pNode) {
        // Camera features are bound to their map by Init: without a map, that has not happened.
        if (!m_pNodeMap)
            CORVANE_THROW(GENICAM_ERR_LOGICAL, "The node object refers to no node: camera not initialised; call Init()");
        CORVANE_THROW(GENICAM_ERR_LOGICAL, "The node object refers to no node: the device has no such feature");
    }
    return m_pNode;
}

void Node::SetNodeMap(INodeMap* pNodeMap) { m_pNodeMap = pNodeMap; }
NodeHandle Node::GetNodeHandle() const { return m_pNode; }
// The static_cast checks nothing at run time, so the handle has to stem from an INode pointer, as
// GetNodeHandle gives it; null unbinds the reference.
void Node::SetNodeHandle(NodeHandle handle) { SetReference(static_cast<INode*>(handle)); }

// Asks at run time whether the object is a node, and throws if not. Null unbinds but keeps
// m_pNodeMap, so if a map was set, a later call reports a missing feature and not a missing
// Init().
void Node::SetReference(IBase* pBase) {
    if (!pBase) {
        m_pNode = nullptr;
        return;
    }
    INode* node = dynamic_cast<INode*>(pBase);
    if (!node) CORVANE_THROW(GENICAM_ERR_DYNAMIC_CAST, "The object is not a node");
    SetReference(node);
}

// Binds to a node, or to nothing for null. Given another reference, it takes over that reference's
// node, which saves each later call a detour through the other object; if the other one is
// unbound, this one becomes unbound too.
void Node::SetReference(INode* pBase) {
    // A reference to another reference refers to its node.
    if (Node* other = dynamic_cast<Node*>(pBase)) pBase = other->m_pNode;
    // The interfaces remembered for the old node are dropped before the new one is stored, so a
    // rebound reference keeps no pointer to the old node.
    m_asInteger.store(nullptr, std::memory_order_release);
    m_asFloat.store(nullptr, std::memory_order_release);
    m_pNode = pBase;
    if (pBase) m_pNodeMap = pBase->GetNodeMap();
}

// Goes through the IBase overload for its run-time check: a selector interface that does not
// belong to a node ends in a cast error.
void Node::SetReference(ISelector* pBase) { SetReference(static_cast<IBase*>(pBase)); }

// An unbound reference answers NI here instead of throwing as the methods using Target do, so
// callers can ask whether a feature exists before using it.
EAccessMode Node::GetAccessMode() const { return m_pNode ? m_pNode->GetAccessMode() : NI; }
// From here on arguments go to the node unchanged, and its exceptions reach the caller as they
// are, since nothing here catches them.
bool Node::IsSelector() const { return Target()->IsSelector(); }
void Node::GetSelectedFeatures(FeatureList_t& list) const { Target()->GetSelectedFeatures(list); }
void Node::GetSelectingFeatures(FeatureList_t& list) const { Target()->GetSelectingFeatures(list); }
GenICam::gcstring Node::GetName(bool FullQualified) const { return Target()->GetName(FullQualified); }
ENameSpace Node::GetNameSpace() const { return Target()->GetNameSpace(); }
EVisibility Node::GetVisibility() const { return Target()->GetVisibility(); }
void Node::InvalidateNode() { Target()->InvalidateNode(); }
bool Node::IsCachable() const { return Target()->IsCachable(); }
EYesNo Node::IsAccessModeCacheable() const { return Target()->IsAccessModeCacheable(); }
ECachingMode Node::GetCachingMode() const { return Target()->GetCachingMode(); }
int64_t Node::GetPollingTime() const { return Target()->GetPollingTime(); }
GenICam::gcstring Node::GetToolTip() const { return Target()->GetToolTip(); }
GenICam::gcstring Node::GetDescription() const { return Target()->GetDescription(); }
GenICam::gcstring Node::GetDisplayName() const { return Target()->GetDisplayName(); }
GenICam::gcstring Node::GetDeviceName() const { return Target()->GetDeviceName(); }
void Node::GetChildren(NodeList_t& Children, ELinkType LinkType) const { Target()->GetChildren(Children, LinkType); }
void Node::GetParents(NodeList_t& Parents) const { Target()->GetParents(Parents); }
CallbackHandleType Node::RegisterCallback(CNodeCallback* pCallback) { return Target()->RegisterCallback(pCallback); }
bool Node::DeregisterCallback(CallbackHandleType hCallback) { return Target()->DeregisterCallback(hCallback); }
// The bound node's own map wins over the one given to SetNodeMap; an unbound reference returns the
// latter, which may be null.
INodeMap* Node::GetNodeMap() const { return m_pNode ? m_pNode->GetNodeMap() : m_pNodeMap; }
GenICam::gcstring Node::GetEventID() const { return Target()->GetEventID(); }
bool Node::IsStreamable() const { return Target()->IsStreamable(); }
void Node::GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const { Target()->GetPropertyNames(PropertyNames); }
bool Node::GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr, GenICam::gcstring& AttributeStr) {
    return Target()->GetProperty(PropertyName, ValueStr, AttributeStr);
}
void Node::ImposeAccessMode(EAccessMode ImposedAccessMode) { Target()->ImposeAccessMode(ImposedAccessMode); }
void Node::ImposeVisibility(EVisibility ImposedVisibility) { Target()->ImposeVisibility(ImposedVisibility); }
INode* Node::GetAlias() const { return Target()->GetAlias(); }
INode* Node::GetCastAlias() const { return Target()->GetCastAlias(); }
GenICam::gcstring Node::GetDocuURL() const { return Target()->GetDocuURL(); }
bool Node::IsDeprecated() const { return Target()->IsDeprecated(); }
EInterfaceType Node::GetPrincipalInterfaceType() const { return Target()->GetPrincipalInterfaceType(); }
bool Node::IsFeature() const { return Target()->IsFeature(); }

// --- ValueNode -----------------------------------------------------------------------------------

ValueNode::ValueNode() {}
// Binds without checking the interface: a node of the wrong kind is accepted here and causes a
// cast error at the first call that needs IValue. Using SetReference rather than the base
// constructor also unwraps a reference passed in. The classes below bind in the same way.
ValueNode::ValueNode(INode* pNode) { Node::SetReference(pNode); }
ValueNode::~ValueNode() = default;
// Casts anew on each call; just the integer and float interfaces are remembered, in m_asInteger
// and m_asFloat.
IValue* ValueNode::ValueTarget() const { return Typed<IValue>(Target(), "IValue"); }
// Returns this reference, not the node behind it; SetReference unwraps it when it is used to bind
// another reference.
INode* ValueNode::GetNode() { return this; }
GenICam::gcstring ValueNode::ToString(bool Verify, bool IgnoreCache) { return ValueTarget()->ToString(Verify, IgnoreCache); }
void ValueNode::FromString(const GenICam::gcstring& ValueStr, bool Verify) { ValueTarget()->FromString(ValueStr, Verify); }
bool ValueNode::IsValueCacheValid() const { return ValueTarget()->IsValueCacheValid(); }

// --- IntegerNode ---------------------------------------------------------------------------------

IntegerNode::IntegerNode() {}
IntegerNode::IntegerNode(INode* pNode) { Node::SetReference(pNode); }
IntegerNode::~IntegerNode() = default;
// Spares repeated value access the dynamic_cast. Target still runs first, so an unbound reference
// throws even while an interface is remembered.
IInteger* IntegerNode::IntegerTarget() const { return TypedRemembered(Target(), m_asInteger, "IInteger"); }
void IntegerNode::SetValue(int64_t Value, bool Verify) { IntegerTarget()->SetValue(Value, Verify); }
// Assigning a number writes the node's value and does not rebind the reference; the verify flag
// takes the default of IInteger::SetValue. The result is this reference, so further IInteger calls
// can follow the assignment.
IInteger& IntegerNode::operator=(int64_t Value) {
    IntegerTarget()->SetValue(Value);
    return *this;
}
int64_t IntegerNode::GetValue(bool Verify, bool IgnoreCache) { return IntegerTarget()->GetValue(Verify, IgnoreCache); }
int64_t IntegerNode::operator()() { return IntegerTarget()->GetValue(); }
int64_t IntegerNode::operator*() { return IntegerTarget()->GetValue(); }
int64_t IntegerNode::GetMin() { return IntegerTarget()->GetMin(); }
int64_t IntegerNode::GetMax() { return IntegerTarget()->GetMax(); }
EIncMode IntegerNode::GetIncMode() { return IntegerTarget()->GetIncMode(); }
int64_t IntegerNode::GetInc() { return IntegerTarget()->GetInc(); }
int64_autovector_t IntegerNode::GetListOfValidValues(bool bounded) { return IntegerTarget()->GetListOfValidValues(bounded); }
ERepresentation IntegerNode::GetRepresentation() { return IntegerTarget()->GetRepresentation(); }
GenICam::gcstring IntegerNode::GetUnit() const { return IntegerTarget()->GetUnit(); }
void IntegerNode::ImposeMin(int64_t Value) { IntegerTarget()->ImposeMin(Value); }
void IntegerNode::ImposeMax(int64_t Value) { IntegerTarget()->ImposeMax(Value); }
// Asks Target, not IntegerTarget, so the node's own type is not checked. Null means that there is
// no alias or that it has no IFloat, since dynamic_cast passes null through; an unbound reference
// throws.
IFloat* IntegerNode::GetFloatAlias() { return dynamic_cast<IFloat*>(Target()->GetAlias()); }

// --- FloatNode -----------------------------------------------------------------------------------

FloatNode::FloatNode() {}
FloatNode::FloatNode(INode* pNode) { Node::SetReference(pNode); }
FloatNode::~FloatNode() = default;
// Works as IntegerTarget does but with a separate remembered pointer, so a node that offers both
// interfaces can have both remembered.
IFloat* FloatNode::FloatTarget() const { return TypedRemembered(Target(), m_asFloat, "IFloat"); }
void FloatNode::SetValue(double Value, bool Verify) { FloatTarget()->SetValue(Value, Verify); }
IFloat& FloatNode::operator=(double Value) {
    FloatTarget()->SetValue(Value);
    return *this;
}
double FloatNode::GetValue(bool Verify, bool IgnoreCache) { return FloatTarget()->GetValue(Verify, IgnoreCache); }
double FloatNode::operator()() { return FloatTarget()->GetValue(); }
double FloatNode::operator*() { return FloatTarget()->GetValue(); }
double FloatNode::GetMin() { return FloatTarget()->GetMin(); }
double FloatNode::GetMax() { return FloatTarget()->GetMax(); }
bool FloatNode::HasInc() { return FloatTarget()->HasInc(); }
EIncMode FloatNode::GetIncMode() { return FloatTarget()->GetIncMode(); }
double FloatNode::GetInc() { return FloatTarget()->GetInc(); }
double_autovector_t FloatNode::GetListOfValidValues(bool bounded) { return FloatTarget()->GetListOfValidValues(bounded); }
ERepresentation FloatNode::GetRepresentation() { return FloatTarget()->GetRepresentation(); }
GenICam::gcstring FloatNode::GetUnit() const { return FloatTarget()->GetUnit(); }
EDisplayNotation FloatNode::GetDisplayNotation() const { return FloatTarget()->GetDisplayNotation(); }
int64_t FloatNode::GetDisplayPrecision() const { return FloatTarget()->GetDisplayPrecision(); }
void FloatNode::ImposeMin(double Value) { FloatTarget()->ImposeMin(Value); }
void FloatNode::ImposeMax(double Value) { FloatTarget()->ImposeMax(Value); }
// Uses the cast alias, where IntegerNode::GetFloatAlias uses GetAlias. This method and
// GetEnumAlias test the same alias for different interfaces, so each gives null when the alias is
// absent or lacks the interface asked for.
IInteger* FloatNode::GetIntAlias() { return dynamic_cast<IInteger*>(Target()->GetCastAlias()); }
IEnumeration* FloatNode::GetEnumAlias() { return dynamic_cast<IEnumeration*>(Target()->GetCastAlias()); }

// --- StringNode, BooleanNode, CommandNode, CategoryNode -------------------------------------------

StringNode::StringNode() {}
StringNode::StringNode(INode* pNode) { Node::SetReference(pNode); }
StringNode::~StringNode() = default;
// Throws a cast error when the bound node is not a string; the Target methods of the classes below
// do the same for their interfaces.
IString* StringNode::StringTarget() const { return Typed<IString>(Target(), "IString"); }
void StringNode::SetValue(const GenICam::gcstring& Value, bool Verify) { StringTarget()->SetValue(Value, Verify); }
IString& StringNode::operator=(const GenICam::gcstring& Value) {
    StringTarget()->SetValue(Value);
    return *this;
}
GenICam::gcstring StringNode::GetValue(bool Verify, bool IgnoreCache) { return StringTarget()->GetValue(Verify, IgnoreCache); }
GenICam::gcstring StringNode::operator()() { return StringTarget()->GetValue(); }
GenICam::gcstring StringNode::operator*() { return StringTarget()->GetValue(); }
int64_t StringNode::GetMaxLength() { return StringTarget()->GetMaxLength(); }

BooleanNode::BooleanNode() {}
BooleanNode::BooleanNode(INode* pNode) { Node::SetReference(pNode); }
BooleanNode::~BooleanNode() = default;
IBoolean* BooleanNode::BooleanTarget() const { return Typed<IBoolean>(Target(), "IBoolean"); }
void BooleanNode::SetValue(bool Value, bool Verify) { BooleanTarget()->SetValue(Value, Verify); }
// The argument converts to bool by the rules of the language, so assigning 2 writes true.
IBoolean& BooleanNode::operator=(bool Value) {
    BooleanTarget()->SetValue(Value);
    return *this;
}
bool BooleanNode::GetValue(bool Verify, bool IgnoreCache) const { return BooleanTarget()->GetValue(Verify, IgnoreCache); }
bool BooleanNode::operator()() const { return BooleanTarget()->GetValue(); }

CommandNode::CommandNode() {}
CommandNode::CommandNode(INode* pNode) { Node::SetReference(pNode); }
CommandNode::~CommandNode() = default;
ICommand* CommandNode::CommandTarget() const { return Typed<ICommand>(Target(), "ICommand"); }
void CommandNode::Execute(bool Verify) { CommandTarget()->Execute(Verify); }
// Starts the command with the default flag. Whether it has finished is a separate question, put to
// the node through IsDone.
void CommandNode::operator()() { CommandTarget()->Execute(); }
bool CommandNode::IsDone(bool Verify) { return CommandTarget()->IsDone(Verify); }

CategoryNode::CategoryNode() {}
CategoryNode::CategoryNode(INode* pNode) { Node::SetReference(pNode); }
CategoryNode::~CategoryNode() = default;
ICategory* CategoryNode::CategoryTarget() const { return Typed<ICategory>(Target(), "ICategory"); }
void CategoryNode::GetFeatures(FeatureList_t& Features) const { CategoryTarget()->GetFeatures(Features); }

// --- EnumNode, EnumEntryNode ---------------------------------------------------------------------

EnumNode::EnumNode() {}
EnumNode::EnumNode(INode* pNode) { Node::SetReference(pNode); }
EnumNode::~EnumNode() = default;
IEnumeration* EnumNode::EnumerationTarget() const { return Typed<IEnumeration>(Target(), "IEnumeration"); }
void EnumNode::GetSymbolics(StringList_t& Symbolics) { EnumerationTarget()->GetSymbolics(Symbolics); }
void EnumNode::GetEntries(NodeList_t& Entries) { EnumerationTarget()->GetEntries(Entries); }
IEnumeration& EnumNode::operator=(const GenICam::gcstring& ValueStr) {
    EnumerationTarget()->FromString(ValueStr);
    return *this;
}
void EnumNode::SetIntValue(int64_t Value, bool Verify) { EnumerationTarget()->SetIntValue(Value, Verify); }
// The first star to act dereferences the pointer, the second calls the operator of IEnumeration,
// whose result is the returned text.
GenICam::gcstring EnumNode::operator*() { return **EnumerationTarget(); }
int64_t EnumNode::GetIntValue(bool Verify, bool IgnoreCache) { return EnumerationTarget()->GetIntValue(Verify, IgnoreCache); }
IEnumEntry* EnumNode::GetEntryByName(const GenICam::gcstring& Symbolic) { return EnumerationTarget()->GetEntryByName(Symbolic); }
IEnumEntry* EnumNode::GetEntry(const int64_t IntValue) { return EnumerationTarget()->GetEntry(IntValue); }
IEnumEntry* EnumNode::GetCurrentEntry(bool Verify, bool IgnoreCache) {
    return EnumerationTarget()->GetCurrentEntry(Verify, IgnoreCache);
}

EnumEntryNode::EnumEntryNode() {}
EnumEntryNode::EnumEntryNode(INode* pNode) { Node::SetReference(pNode); }
EnumEntryNode::~EnumEntryNode() = default;
IEnumEntry* EnumEntryNode::EnumEntryTarget() const { return Typed<IEnumEntry>(Target(), "IEnumEntry"); }
int64_t EnumEntryNode::GetValue() { return EnumEntryTarget()->GetValue(); }
GenICam::gcstring EnumEntryNode::GetSymbolic() const { return EnumEntryTarget()->GetSymbolic(); }
double EnumEntryNode::GetNumericValue() { return EnumEntryTarget()->GetNumericValue(); }
bool EnumEntryNode::IsSelfClearing() { return EnumEntryTarget()->IsSelfClearing(); }

// --- Register nodes ------------------------------------------------------------------------------

RegisterNode::RegisterNode() {}
RegisterNode::RegisterNode(INode* pNode) { Node::SetReference(pNode); }
RegisterNode::~RegisterNode() = default;
IRegister* RegisterNode::RegisterTarget() const { return Typed<IRegister>(Target(), "IRegister"); }
void RegisterNode::Set(const uint8_t* pBuffer, int64_t Length, bool Verify) { RegisterTarget()->Set(pBuffer, Length, Verify); }
// The caller owns the buffer; pointer and length are passed on without a check here, so the buffer
// has to hold Length bytes.
void RegisterNode::Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache) {
    RegisterTarget()->Get(pBuffer, Length, Verify, IgnoreCache);
}
int64_t RegisterNode::GetLength() { return RegisterTarget()->GetLength(); }
int64_t RegisterNode::GetAddress() { return RegisterTarget()->GetAddress(); }

// IntRegNode, FloatRegNode and StringRegNode define just construction and destruction here;
// binding follows the rules given at ValueNode, including the late check of the interface.
IntRegNode::IntRegNode() {}
IntRegNode::IntRegNode(INode* pNode) { Node::SetReference(pNode); }
IntRegNode::~IntRegNode() = default;
FloatRegNode::FloatRegNode() {}
FloatRegNode::FloatRegNode(INode* pNode) { Node::SetReference(pNode); }
FloatRegNode::~FloatRegNode() = default;
StringRegNode::StringRegNode() {}
StringRegNode::StringRegNode(INode* pNode) { Node::SetReference(pNode); }
StringRegNode::~StringRegNode() = default;

}  // namespace Corvane::GenApi
