/*
 * Gives the nodes of a GenICam map their common behaviour: it reads the shared properties from the
 * XML description, links nodes to one another and answers the INode operations. Construction takes
 * properties through a PropertyReader and keeps references as names; Link, which needs the named
 * nodes to exist, turns them into pointers and fills the graph vectors that later queries walk.
 * ValueRef reads or writes another node as a number, whichever value interface it has. Access
 * modes are evaluated from the linked condition nodes under the map's recursive lock and memoised,
 * while changes run through Mutate and Changed so that the map learns of them.
 */
#include "genapi/NodeImpl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "core/Numeric.h"

namespace Corvane::GenApi::impl {

using Corvane::detail::kInt64Limit;

// --- PropertyReader ------------------------------------------------------------------------------

PropertyReader::PropertyReader(const XmlNode& node) : m_node(node), m_used(node.properties.size(), false) {}

// Scans to the end instead of stopping at the first match, so that a duplicate is reported with
// its own line. Marking the property here is what keeps CheckAllUsed from rejecting it.
const XmlProperty* PropertyReader::Take(const char* name) {
    const XmlProperty* found = nullptr;
    for (size_t i = 0; i < m_node.properties.size(); ++i) {
        if (m_node.properties[i].name != name) continue;
        if (found) Fail(m_node.properties[i].line, std::string("<") + name + "> appears more than once");
        found = &m_node.properties[i];
        m_used[i] = true;
    }
    return found;
}

// Keeps the order of the description. The pointers lead into the XmlNode, so they last only as
// long as it does.
std::vector<const XmlProperty*> PropertyReader::TakeAll(const char* name) {
    std::vector<const XmlProperty*> all;
    for (size_t i = 0; i < m_node.properties.size(); ++i)
        if (m_node.properties[i].name == name) {
            all.push_back(&m_node.properties[i]);
            m_used[i] = true;
        }
    return all;
}

// Leaves the property unmarked: one that is only tested here and never taken is still reported by
// CheckAllUsed.
bool PropertyReader::Has(const char* name) const {
    for (const XmlProperty& p : m_node.properties)
        if (p.name == name) return true;
    return false;
}

// Must run after the last Take or TakeAll for the node, or properties still to be read would be
// reported as unknown.
void PropertyReader::CheckAllUsed() const {
    for (size_t i = 0; i < m_node.properties.size(); ++i)
        if (!m_used[i])
            Fail(m_node.properties[i].line, "<" + m_node.properties[i].name + "> is not a property of a " + m_node.kind);
}

void PropertyReader::Fail(int line, const std::string& reason) const {
    ThrowDescriptionError(m_node.source, line > 0 ? line : m_node.line,
                          m_node.kind + " '" + m_node.name + "': " + reason);
}

// Parses sign, base and digits separately. "-5" gives magnitude 5 and then -5, "0x1F" gives 31,
// and "010" gives 10, since a leading zero does not select octal.
int64_t PropertyReader::Int(const XmlProperty& p) const {
    const std::string& t = p.text;
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    if (t.size() > i + 1 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare "0x", which leave no digits to parse.
    if (i >= t.size()) Fail(p.line, "<" + p.name + "> is not an integer: '" + t + "'");
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(t.c_str() + i, &end, base);
    // strtoull accepts a sign of its own, so "--5" or "0x-5" would get through without the test of
    // the first character. ERANGE means that the digits exceed 64 bits.
    if (!end || *end != '\0' || errno == ERANGE || t[i] == '-' || t[i] == '+')
        Fail(p.line, "<" + p.name + "> is not an integer: '" + t + "'");
    // Hexadecimal text may fill all 64 bits, as register masks do: 0xFFFFFFFFFFFFFFFF passes and
    // becomes -1. Decimal 9223372036854775808 is refused, because it would silently turn negative.
    if (base == 10 && !negative && magnitude > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
        Fail(p.line, "<" + p.name + "> is out of the 64-bit range: '" + t + "'");
    const int64_t v = static_cast<int64_t>(magnitude);
    // Negating in unsigned arithmetic avoids signed overflow for -9223372036854775808, whose
    // magnitude has no positive int64_t.
    return negative ? static_cast<int64_t>(0ull - magnitude) : v;
}

double PropertyReader::Float(const XmlProperty& p) const {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(p.text.c_str(), &end);
    // Empty text needs its own test: strtod then leaves end at the terminator, which looks like a
    // complete parse. Trailing characters, as in "1.5x", are refused.
    if (p.text.empty() || !end || *end != '\0') Fail(p.line, "<" + p.name + "> is not a number: '" + p.text + "'");
    return v;
}

// The spellings are matched exactly, so "yes" or "TRUE" is an error. Fail does not return, which
// is why no value follows it.
bool PropertyReader::YesNo(const XmlProperty& p) const {
    if (p.text == "Yes" || p.text == "true" || p.text == "1") return true;
    if (p.text == "No" || p.text == "false" || p.text == "0") return false;
    Fail(p.line, "<" + p.name + "> must be Yes or No, not '" + p.text + "'");
}

RefName PropertyReader::Ref(const XmlProperty& p) const {
    if (p.text.empty()) Fail(p.line, "<" + p.name + "> names no node");
    return RefName{p.text, p.line};
}

EAccessMode PropertyReader::AccessMode(const XmlProperty& p) const {
    // "R" and "W" are tolerated as the short forms some descriptions use.
    if (p.text == "R") return RO;
    if (p.text == "W") return WO;
    EAccessMode mode = RW;
    // Enumerators above RW, such as the undefined and cycle-detection states, are internal results
    // and may not be stated by a description.
    if (!EAccessModeClass::FromString(p.text.c_str(), &mode) || mode > RW)
        Fail(p.line, "invalid access mode '" + p.text + "'");
    return mode;
}

// --- ValueRef ------------------------------------------------------------------------------------

ValueRef::ValueRef(NodeImpl* node)
    : m_node(node),
      m_int(dynamic_cast<IInteger*>(node)),
      m_float(dynamic_cast<IFloat*>(node)),
      m_enum(dynamic_cast<IEnumeration*>(node)),
      m_bool(dynamic_cast<IBoolean*>(node)),
      m_string(dynamic_cast<IString*>(node)),
      m_entry(dynamic_cast<IEnumEntry*>(node)) {}

// Uses the first interface the node offers, in the order tested. The ref must not be empty: with
// every pointer null, the closing Fail would go through a null m_node.
int64_t ValueRef::GetInt(bool verify, bool ignoreCache) const {
    if (m_int) return m_int->GetValue(verify, ignoreCache);
    if (m_enum) return m_enum->GetIntValue(verify, ignoreCache);
    if (m_bool) return m_bool->GetValue(verify, ignoreCache) ? 1 : 0;
    if (m_entry) return m_entry->GetValue();
    if (m_float) {
        const double v = m_float->GetValue(verify, ignoreCache);
        // Clamps before rounding, because llround has no defined result for values outside the
        // integer range. Inside it, halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (v >= kInt64Limit) return std::numeric_limits<int64_t>::max();
        if (v <= -kInt64Limit) return std::numeric_limits<int64_t>::min();
        return std::llround(v);
    }
    m_node->Fail(GENICAM_ERR_LOGICAL, "the node has no numeric value");
}

// Nodes other than floats go through GetInt, so integers beyond 2^53 may lose their low digits in
// the conversion to double.
double ValueRef::GetFloat(bool verify, bool ignoreCache) const {
    if (m_float) return m_float->GetValue(verify, ignoreCache);
    return static_cast<double>(GetInt(verify, ignoreCache));
}

// There is no branch for an enum entry: GetInt can read one, but writing to it ends in Fail. A
// boolean node takes any nonzero value as true.
void ValueRef::SetInt(int64_t value, bool verify) const {
    if (m_int) return m_int->SetValue(value, verify);
    if (m_enum) return m_enum->SetIntValue(value, verify);
    if (m_bool) return m_bool->SetValue(value != 0, verify);
    if (m_float) return m_float->SetValue(static_cast<double>(value), verify);
    m_node->Fail(GENICAM_ERR_LOGICAL, "the node has no numeric value");
}

void ValueRef::SetFloat(double value, bool verify) const {
    if (m_float) return m_float->SetValue(value, verify);
    // Unlike GetInt, which clamps, a write that does not fit is an error, so the target never
    // receives a different value unnoticed. The comparison of value with itself catches NaN.
    if (value >= kInt64Limit || value <= -kInt64Limit || value != value)
        m_node->Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " does not fit an integer");
    SetInt(std::llround(value), verify);
}

int64_t ValueRef::IntMin() const {
    if (m_int) return m_int->GetMin();
    // The floor is applied before the cast, since converting a double far below the integer range,
    // such as -1e300, is undefined.
    if (m_float) return static_cast<int64_t>(std::max(m_float->GetMin(), -kInt64Limit));
    if (m_bool) return 0;
    return std::numeric_limits<int64_t>::min();
}

int64_t ValueRef::IntMax() const {
    if (m_int) return m_int->GetMax();
    // Compares first and casts only below the limit. The largest int64_t, 2^63 - 1, has no exact
    // double and rounds up to 2^63, which cannot be cast back. Enumerations and entries fall
    // through to the full integer range.
    if (m_float) return m_float->GetMax() >= kInt64Limit ? std::numeric_limits<int64_t>::max()
                                                                    : static_cast<int64_t>(m_float->GetMax());
    if (m_bool) return 1;
    return std::numeric_limits<int64_t>::max();
}

int64_t ValueRef::IntInc() const { return m_int ? m_int->GetInc() : 1; }

double ValueRef::FloatMin() const {
    if (m_float) return m_float->GetMin();
    return static_cast<double>(IntMin());
}

double ValueRef::FloatMax() const {
    if (m_float) return m_float->GetMax();
    return static_cast<double>(IntMax());
}

// Integer nodes count as having an increment. Boolean and enumeration nodes do not, although
// FloatInc still answers 1 for them.
bool ValueRef::FloatHasInc() const { return m_float ? m_float->HasInc() : (m_int != nullptr); }

double ValueRef::FloatInc() const { return m_float ? m_float->GetInc() : static_cast<double>(IntInc()); }

// An empty ref reports NI, so callers with an optional reference must test the ref first, as
// ValueRefReadable does.
EAccessMode ValueRef::AccessMode() const { return m_node ? m_node->GetAccessMode() : NI; }

// An empty ref or a node without a value has nothing that could be stale and therefore counts as
// valid.
bool ValueRef::IsCacheValid() const {
    if (!m_node) return true;
    if (const IValue* v = dynamic_cast<const IValue*>(m_node)) return v->IsValueCacheValid();
    return true;
}

// --- NodeImpl ------------------------------------------------------------------------------------

NodeImpl::NodeImpl(NodeMapImpl& map, PropertyReader& props)
    : m_map(map), m_name(props.Node().name), m_source(props.Node().source), m_line(props.Node().line) {
    // Takes only the shared properties. The reader belongs to the caller, so whatever is left
    // stays unmarked and can be taken by the node's own kind.
    const XmlNode& node = props.Node();
    // Any text other than "Standard", including none, makes the node Custom.
    m_nameSpace = node.nameSpace == "Standard" ? Standard : Custom;
    // Copies the whole list, including properties not interpreted here, because GetPropertyNames
    // and GetProperty answer from it later.
    m_properties = node.properties;
    if (auto p = props.Take("ToolTip")) m_toolTip = p->text;
    if (auto p = props.Take("Description")) m_description = p->text;
    if (auto p = props.Take("DisplayName")) m_displayName = p->text;
    if (auto p = props.Take("DocuURL")) m_docuUrl = p->text;
    if (auto p = props.Take("EventID")) m_eventId = p->text;
    if (auto p = props.Take("Visibility")) {
        m_visibility = props.Enum<EVisibility, EVisibilityClass>(*p, "visibility");
        if (m_visibility == _UndefinedVisibility) props.Fail(p->line, "invalid visibility");
    }
    if (auto p = props.Take("IsDeprecated")) m_deprecated = props.YesNo(*p);
    if (auto p = props.Take("Streamable")) m_streamable = props.YesNo(*p);
    if (auto p = props.Take("ImposedAccessMode")) m_imposedAccess = props.AccessMode(*p);
    if (auto p = props.Take("PollingTime")) {
        m_pollingTime = props.Int(*p);
        // Without the property the time stays -1, and IsAccessModeCacheable treats only values
        // above zero as polled; zero is refused here.
        if (m_pollingTime <= 0) props.Fail(p->line, "<PollingTime> must be positive");
    }
    // Only names are stored from here on, because the nodes they refer to may not have been built
    // yet. Link looks them up.
    if (auto p = props.Take("pIsImplemented")) m_isImplementedName = props.Ref(*p);
    if (auto p = props.Take("pIsAvailable")) m_isAvailableName = props.Ref(*p);
    if (auto p = props.Take("pIsLocked")) m_isLockedName = props.Ref(*p);
    if (auto p = props.Take("pAlias")) m_aliasName = props.Ref(*p);
    if (auto p = props.Take("pCastAlias")) m_castAliasName = props.Ref(*p);
    for (auto p : props.TakeAll("pInvalidator")) m_invalidatorNames.push_back(props.Ref(*p));
    for (auto p : props.TakeAll("pSelected")) m_selectedNames.push_back(props.Ref(*p));
    // Known properties this engine does not act on.
    props.TakeAll("pError");
    props.Take("pBlockPolling");
}

NodeImpl::~NodeImpl() = default;

// Works from the node's own copies of source and line, so linking does not need the
// PropertyReader.
void NodeImpl::LinkError(int line, const std::string& reason) const {
    ThrowDescriptionError(m_source, line > 0 ? line : m_line, "node '" + m_name + "': " + reason);
}

// Never returns null: LinkError throws when the name is unknown, so callers use the result
// unchecked.
NodeImpl* NodeImpl::Resolve(const RefName& ref) const {
    NodeImpl* node = m_map.FindBuilding(ref.name);
    if (!node) LinkError(ref.line, "refers to the node '" + ref.name + "', which does not exist");
    return node;
}

ValueRef NodeImpl::ResolveValue(const RefName& ref, bool allowString) const {
    ValueRef value(Resolve(ref));
    if (!value.IsNumeric() && !(allowString && value.IsString()))
        LinkError(ref.line, "'" + ref.name + "' is not a " + (allowString ? "value" : "numeric") + " node");
    return value;
}

// Adds the edge in both directions: readChildren serves the walks down to the sources, dependents
// the walks up to the nodes affected by a change. Repeated calls add repeated entries, which
// GetChildren and GetParents filter out.
void NodeImpl::DependOn(NodeImpl* target) {
    if (!target) return;
    readChildren.push_back(target);
    target->dependents.push_back(this);
    target->parents.push_back(this);
}

// Adds no reverse edge, so being a write target alone does not make a node's changes reach this
// one.
void NodeImpl::Writes(NodeImpl* target) {
    if (target) writeChildren.push_back(target);
}

// Appends to the graph vectors without clearing them, so a second call would duplicate the edges.
// A derived kind that overrides this must still call it, or the conditions, aliases and selectors
// stay unlinked.
void NodeImpl::Link() {
    auto linkValue = [&](const RefName& name, ValueRef& out) {
        // An absent reference leaves the ValueRef empty, which ComputeAccessMode takes as no
        // condition.
        if (name.Empty()) return;
        out = ResolveValue(name);
        DependOn(out.Node());
    };
    linkValue(m_isImplementedName, m_isImplemented);
    linkValue(m_isAvailableName, m_isAvailable);
    linkValue(m_isLockedName, m_isLocked);
    // Every node this one refers to counts it among its parents.
    if (!m_aliasName.Empty()) {
        m_alias = Resolve(m_aliasName);
        // Only a parent link is made: the alias is not read, so it enters neither readChildren nor
        // dependents.
        m_alias->parents.push_back(this);
    }
    if (!m_castAliasName.Empty()) {
        m_castAlias = Resolve(m_castAliasName);
        m_castAlias->parents.push_back(this);
    }
    for (const RefName& name : m_invalidatorNames) {
        NodeImpl* source = Resolve(name);
        invalidators.push_back(source);
        // Makes a change of the invalidator reach this node. It stays out of readChildren because
        // its value is not read.
        source->dependents.push_back(this);
        source->parents.push_back(this);
    }
    for (const RefName& name : m_selectedNames) {
        NodeImpl* feature = Resolve(name);
        selected.push_back(feature);
        feature->selecting.push_back(this);
        feature->parents.push_back(this);
        // The feature depends on its selector, so this edge runs from this node to the feature:
        // switching the selector changes what the feature shows.
        dependents.push_back(feature);
    }
}

// The scope member is declared before the lock, so it opens first and closes last. The dead flag
// is tested with the lock held, so a thread that had to wait sees the current state.
NodeLock::NodeLock(const NodeImpl& node) : m_lock(node.Map().Mutex()) {
    if (node.IsDead()) node.Fail(GENICAM_ERR_ACCESS, "the node map that held the node has been cleared");
    node.CheckNesting();
}

// Takes no lock; the flag is atomic, so simple property getters can call this without waiting for
// the map.
void NodeImpl::CheckAlive() const {
    if (m_dead) Fail(GENICAM_ERR_ACCESS, "the node map that held the node has been cleared");
}

void NodeImpl::CheckNesting() const {
    if (EvaluationScope::StackExhausted())
        Fail(GENICAM_ERR_RUN_TIME, "the evaluation nests too deeply (references or formulas of the description "
                                   "are nested beyond what the engine evaluates)");
}

MemoStamp NodeImpl::Stamp() const { return MemoStamp{EvaluationScope::Generation(), m_map.ChangeEpoch()}; }

void NodeImpl::Fail(Error code, const std::string& message) const {
    CORVANE_THROW(code, "Node '" << m_name << "': " << message);
}

namespace {
const char* ModeText(EAccessMode mode) {
    switch (mode) {
        case NI: return "NI, not implemented";
        case NA: return "NA, not available";
        case WO: return "WO, write only";
        case RO: return "RO, read only";
        case RW: return "RW";
        default: return "undefined";
    }
}
}  // namespace

void NodeImpl::CheckReadable() const {
    const EAccessMode mode = GetAccessMode();
    if (!IsReadable(mode)) Fail(GENICAM_ERR_ACCESS, std::string("the node is not readable (access mode ") + ModeText(mode) + ")");
}

void NodeImpl::CheckWritable() const {
    const EAccessMode mode = GetAccessMode();
    if (!IsWritable(mode)) Fail(GENICAM_ERR_ACCESS, std::string("the node is not writable (access mode ") + ModeText(mode) + ")");
}

void NodeImpl::Changed() { m_map.NotifyChanged(this, false); }

// An empty ref counts as readable, so an optional reference that is absent does not hold the node
// back.
bool NodeImpl::ValueRefReadable(const ValueRef& ref) const { return !ref || IsReadable(ref.AccessMode()); }

EAccessMode NodeImpl::GetAccessMode() const {
    auto lock = Lock();
    // Reached when the evaluation comes back to this node on the same thread, which the recursive
    // mutex lets in. Answering with the cycle marker ends the recursion, and testing before the
    // memo keeps the marker from being stored by the inner call.
    if (m_inAccessMode) return _CycleDetectAccesMode;
    return m_accessMemo.Get(Stamp(), [&] { return ComputeAccessMode(); });
}

EAccessMode NodeImpl::ComputeAccessMode() const {
    // Resets the flag on exceptions too. Without that, one failed read of a condition node would
    // make this node report a cycle from then on.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inAccessMode);
    // All three calls pass false for an unreadable condition, with different effects: an
    // unreadable pIsImplemented gives NI, an unreadable pIsAvailable gives NA, and an unreadable
    // pIsLocked leaves the node unlocked.
    auto flagSet = [](const ValueRef& ref, bool whenUnreadable) {
        if (!IsReadable(ref.AccessMode())) return whenUnreadable;
        return ref.GetInt() != 0;
    };
    // The order sets the precedence: NI wins over NA, and the node's own kind is asked only when
    // neither condition rules it out.
    if (m_isImplemented && !flagSet(m_isImplemented, false)) return NI;
    if (m_isAvailable && !flagSet(m_isAvailable, false)) return NA;
    EAccessMode mode = NaturalAccessMode();
    // These are not real modes, so they are passed on before locks and imposed modes could
    // disguise them.
    if (mode == _CycleDetectAccesMode || mode == _UndefinedAccesMode) return mode;
    // A lock takes away writing only: RW becomes RO, WO has nothing left and becomes NA, and RO
    // stays as it is.
    if (m_isLocked && flagSet(m_isLocked, false)) {
        if (mode == RW) mode = RO;
        else if (mode == WO) mode = NA;
    }
    // The first limit comes from the description, the second from ImposeAccessMode. Both start as
    // RW, which restricts nothing; an RW node with RO imposed ends as RO.
    mode = Combine(mode, m_imposedAccess);
    return Combine(mode, m_runtimeAccess);
}

bool NodeImpl::IsSelector() const {
    CheckAlive();
    return !selected.empty();
}

void NodeImpl::GetSelectedFeatures(FeatureList_t& list) const {
    CheckAlive();
    list.clear();
    // Selected nodes without an IValue interface are left out, so the list can be shorter than
    // selected.
    for (NodeImpl* n : selected)
        if (IValue* v = dynamic_cast<IValue*>(n)) list.push_back(v);
}

void NodeImpl::GetSelectingFeatures(FeatureList_t& list) const {
    CheckAlive();
    list.clear();
    for (NodeImpl* n : selecting)
        if (IValue* v = dynamic_cast<IValue*>(n)) list.push_back(v);
}

void NodeImpl::SetReference(IBase*) {
    Fail(GENICAM_ERR_LOGICAL, "a node of a node map cannot be made to refer to another node");
}

GenICam::gcstring NodeImpl::GetName(bool FullQualified) const {
    CheckAlive();
    if (!FullQualified) return m_name.c_str();
    // For example, "Gain" becomes "Std::Gain" in the standard namespace and "Cust::Gain"
    // otherwise.
    return ((m_nameSpace == Standard ? "Std::" : "Cust::") + m_name).c_str();
}

EVisibility NodeImpl::GetVisibility() const {
    CheckAlive();
    // _UndefinedVisibility stands for nothing imposed and must not reach Combine as if it were a
    // level.
    return m_imposedVisibility == _UndefinedVisibility ? m_visibility : Combine(m_visibility, m_imposedVisibility);
}

void NodeImpl::InvalidateNode() {
    Mutate([&] { m_map.NotifyChanged(this, true); });
}

EYesNo NodeImpl::IsAccessModeCacheable() const {
    auto lock = Lock();
    // The access mode may change behind the map's back when it depends on a node that is not
    // cached or is polled.
    std::vector<const NodeImpl*> stack{this};
    std::unordered_set<const NodeImpl*> seen;
    while (!stack.empty()) {
        const NodeImpl* n = stack.back();
        stack.pop_back();
        // A node can be reached along several paths or through a cycle; the set makes sure that it
        // is expanded once and that the walk ends.
        if (!seen.insert(n).second) continue;
        // This node is exempt, because its own caching and polling concern its value. The walk
        // follows every read child, not just the three conditions, so an uncached value source
        // also leads to No.
        if (n != this && (n->OwnCachingMode() == NoCache || n->m_pollingTime > 0)) return No;
        for (const NodeImpl* c : n->readChildren) stack.push_back(c);
    }
    return Yes;
}

ECachingMode NodeImpl::GetCachingMode() const {
    CheckAlive();
    const ECachingMode own = OwnCachingMode();
    if (own != _UndefinedCachingMode) return own;
    // WriteThrough is the least restrictive start and remains the answer when nothing below states
    // a mode. One NoCache node anywhere underneath makes the result NoCache.
    ECachingMode mode = WriteThrough;
    std::vector<const NodeImpl*> stack(readChildren.begin(), readChildren.end());
    // Starting with this node in the set keeps a cycle from leading back into it.
    std::unordered_set<const NodeImpl*> seen{this};
    while (!stack.empty()) {
        const NodeImpl* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second) continue;
        const ECachingMode m = n->OwnCachingMode();
        if (m != _UndefinedCachingMode) mode = Combine(mode, m);
        for (const NodeImpl* c : n->readChildren) stack.push_back(c);
    }
    return mode;
}

GenICam::gcstring NodeImpl::GetDisplayName() const {
    CheckAlive();
    return (m_displayName.empty() ? m_name : m_displayName).c_str();
}

GenICam::gcstring NodeImpl::GetDeviceName() const {
    CheckAlive();
    return m_map.GetDeviceName();
}

void NodeImpl::GetChildren(NodeList_t& Children, ELinkType LinkType) const {
    auto lock = Lock();
    Children.clear();
    std::vector<NodeImpl*> result;
    switch (LinkType) {
        case ctParentNodes: result = parents; break;
        case ctReadingChildren:
            result = readChildren;
            // Features are kept apart from readChildren because a category does not read them, but
            // callers expect to see them as its children.
            result.insert(result.end(), features.begin(), features.end());
            break;
        case ctWritingChildren: result = writeChildren; break;
        case ctInvalidatingChildren:
            // The dependents also include readers and selected features, so only those that name
            // this node as an invalidator are kept.
            for (NodeImpl* d : dependents)
                if (std::find(d->invalidators.begin(), d->invalidators.end(), this) != d->invalidators.end())
                    result.push_back(d);
            break;
        case ctDependingNodes:
        case ctTerminalNodes: {
            // Both cases share one transitive walk: depending nodes go up through dependents and
            // are all collected, while terminal nodes go down through readChildren and only those
            // with IsTerminal are kept. Other nodes are passed through.
            const bool depending = LinkType == ctDependingNodes;
            std::vector<NodeImpl*> stack(depending ? dependents : readChildren);
            std::unordered_set<NodeImpl*> seen;
            while (!stack.empty()) {
                NodeImpl* n = stack.back();
                stack.pop_back();
                if (n == this || !seen.insert(n).second) continue;
                if (depending || n->IsTerminal()) result.push_back(n);
                const auto& next = depending ? n->dependents : n->readChildren;
                stack.insert(stack.end(), next.begin(), next.end());
            }
            break;
        }
    }
    // The direct lists can hold a node twice, for example when one node serves as both
    // pIsAvailable and pIsLocked. The first occurrence is kept, so the order survives.
    std::unordered_set<NodeImpl*> unique;
    for (NodeImpl* n : result)
        if (unique.insert(n).second) Children.push_back(n);
}

void NodeImpl::GetParents(NodeList_t& Parents) const {
    auto lock = Lock();
    Parents.clear();
    std::unordered_set<NodeImpl*> unique;
    for (NodeImpl* n : parents)
        if (unique.insert(n).second) Parents.push_back(n);
}

CallbackHandleType NodeImpl::RegisterCallback(CNodeCallback* pCallback) {
    if (!pCallback) Fail(GENICAM_ERR_INVALID_ARGUMENT, "no callback given");
    auto lock = Lock();
    return m_map.AddCallback(this, pCallback);
}

bool NodeImpl::DeregisterCallback(CallbackHandleType hCallback) {
    // Locks the mutex directly, because Lock would throw for a node of a cleared map, and a
    // callback can still be removed then.
    std::unique_lock<std::recursive_mutex> lock(m_map.Mutex());
    return m_map.RemoveCallback(this, hCallback);
}

INodeMap* NodeImpl::GetNodeMap() const {
    CheckAlive();
    return &m_map;
}

void NodeImpl::GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const {
    CheckAlive();
    PropertyNames.clear();
    PropertyNames.push_back("Name");
    PropertyNames.push_back("NameSpace");
    std::vector<std::string> seen;
    for (const XmlProperty& p : m_properties) {
        // Repeated properties such as pInvalidator are listed once, at their first position;
        // GetProperty returns all their values together.
        if (std::find(seen.begin(), seen.end(), p.name) != seen.end()) continue;
        seen.push_back(p.name);
        PropertyNames.push_back(p.name.c_str());
    }
}

bool NodeImpl::GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                           GenICam::gcstring& AttributeStr) {
    CheckAlive();
    const std::string name = PropertyName.c_str();
    ValueStr = "";
    AttributeStr = "";
    if (name == "Name") {
        ValueStr = m_name.c_str();
        return true;
    }
    if (name == "NameSpace") {
        ValueStr = m_nameSpace == Standard ? "Standard" : "Custom";
        return true;
    }
    std::string values, attributes;
    bool found = false;
    for (const XmlProperty& p : m_properties) {
        if (p.name != name) continue;
        // Occurrences are joined by tabs in both strings. Two pInvalidator entries A and B give
        // "A", a tab, "B", and the attribute string gets its tab even when the attributes are
        // empty, so positions match.
        if (found) {
            values += '\t';
            attributes += '\t';
        }
        found = true;
        values += p.text;
        std::string attr;
        for (const auto& a : p.attributes) attr += (attr.empty() ? "" : " ") + a.first + "=" + a.second;
        attributes += attr;
    }
    ValueStr = values.c_str();
    AttributeStr = attributes.c_str();
    return found;
}

// Replaces the mode imposed earlier instead of adding to it, so imposing RW lifts the restriction.
// Changed is called inside Mutate, with the map's lock held and the new mode already in place.
void NodeImpl::ImposeAccessMode(EAccessMode ImposedAccessMode) {
    Mutate([&] {
        m_runtimeAccess = ImposedAccessMode;
        Changed();
    });
}

// Imposing _UndefinedVisibility restores the visibility of the description, since GetVisibility
// then ignores the imposed one.
void NodeImpl::ImposeVisibility(EVisibility ImposedVisibility) {
    Mutate([&] {
        m_imposedVisibility = ImposedVisibility;
        Changed();
    });
}

}  // namespace Corvane::GenApi::impl
