/*
 * Builds the value, command, enumeration and category nodes of a GenICam node map from parsed XML
 * properties and serves their reads and writes. The constructors take the properties, reject
 * contradictory ones and keep references to other nodes as names. Link later resolves these names
 * and registers the dependencies, so it has to run before a referenced value is used. After that a
 * read or write goes either to a value held in the object or through the resolved reference to
 * another node. Integer and float nodes share ValueSource, which adds a third way: a table whose
 * entry is chosen by an index node.
 */
#include "genapi/ValueNodes.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Corvane::GenApi::impl {

namespace {
// The items of a <ValidValueSet> ("1;2;3", commas allowed), each as a property of its own so
// that it converts and reports errors like any other value.
std::vector<XmlProperty> SplitValueList(const XmlProperty& list) {
    std::string text = list.text;
    std::replace(text.begin(), text.end(), ',', ';');
    std::vector<XmlProperty> items;
    size_t start = 0;
    // The bound includes the end of the text, so an empty list or one with a trailing separator
    // gets one more pass with an empty item, which is then dropped. "1; 2,,3" yields "1", "2" and
    // "3".
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        // Copying the whole property keeps the line and attributes of the list, so an error in one
        // item still points to its place in the XML.
        XmlProperty item = list;
        item.text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // On an item of blanks only, the search gives npos and this erase empties the text. The
        // next search then also gives npos, and npos + 1 wraps to 0, which is a valid position in
        // an empty string.
        item.text.erase(0, item.text.find_first_not_of(" \t"));
        item.text.erase(item.text.find_last_not_of(" \t") + 1);
        if (!item.text.empty()) items.push_back(std::move(item));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return items;
}
}  // namespace

// --- ValueSource ---------------------------------------------------------------------------------

template <class T>
template <class Parse>
void ValueSource<T>::Read(PropertyReader& props, Parse parse, bool required) {
    // Each kind of property is taken before any check, so the checks below see the full set and
    // can judge combinations. Fail does not return, and the code after each check counts on that.
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    const XmlProperty* pIndex = props.Take("pIndex");
    const auto indexed = props.TakeAll("ValueIndexed");
    const auto pIndexed = props.TakeAll("pValueIndexed");
    const XmlProperty* def = props.Take("ValueDefault");
    const XmlProperty* pdef = props.Take("pValueDefault");
    // Each test adds 0 or 1, so <Value> together with <pIndex> gives 2 and is rejected, while none
    // at all gives 0 and is left to the last branch.
    if ((v != nullptr) + (pv != nullptr) + (pIndex != nullptr) > 1)
        props.Fail(0, "<Value>, <pValue> and <pIndex> are exclusive");
    if (!pIndex && (!indexed.empty() || !pIndexed.empty() || def || pdef))
        props.Fail(0, "<ValueIndexed>, <pValueIndexed> and the defaults need a <pIndex>");
    if (pIndex) {
        kind = Kind::Indexed;
        indexName = props.Ref(*pIndex);
        for (const XmlProperty* p : indexed) {
            if (!p->HasAttribute("Index")) props.Fail(p->line, "<ValueIndexed> without an Index");
            Entry e;
            // The index stands in an attribute, but props.Int reads the text of a property. A copy
            // with the attribute as its text lets the same parser be used.
            XmlProperty indexProp = *p;
            indexProp.text = p->Attribute("Index");
            e.index = props.Int(indexProp);
            e.value = parse(*p);
            entries.push_back(e);
        }
        // These entries go in behind the literal ones, and Selected takes the first match. If both
        // lists name index 2, the literal <ValueIndexed> wins.
        for (const XmlProperty* p : pIndexed) {
            if (!p->HasAttribute("Index")) props.Fail(p->line, "<pValueIndexed> without an Index");
            Entry e;
            XmlProperty indexProp = *p;
            indexProp.text = p->Attribute("Index");
            e.index = props.Int(indexProp);
            e.isRef = true;
            e.name = props.Ref(*p);
            entries.push_back(e);
        }
        if (def && pdef) props.Fail(pdef->line, "<ValueDefault> and <pValueDefault> are exclusive");
        // The default is mandatory because Selected answers with it for every index without an
        // entry, and its callers use the result without a null check.
        if (!def && !pdef) props.Fail(pIndex->line, "a <pIndex> needs a <ValueDefault> or <pValueDefault>");
        if (def) fallback.value = parse(*def);
        if (pdef) {
            fallback.isRef = true;
            fallback.name = props.Ref(*pdef);
        }
    } else if (pv) {
        kind = Kind::Ref;
        name = props.Ref(*pv);
    } else if (v) {
        kind = Kind::Local;
        value = parse(*v);
    } else if (required) {
        props.Fail(0, "needs a <Value>, <pValue> or <pIndex>");
    }
}

// A value target is registered with both DependOn and Writes, since setting the owner is passed on
// to it. The index node gets DependOn alone: it chooses the entry but is not written through this
// source.
template <class T>
void ValueSource<T>::Link(NodeImpl& owner) {
    if (kind == Kind::Ref) {
        ref = owner.ResolveValue(name);
        owner.DependOn(ref.Node());
        owner.Writes(ref.Node());
    } else if (kind == Kind::Indexed) {
        index = owner.ResolveValue(indexName);
        owner.DependOn(index.Node());
        auto linkEntry = [&](Entry& e) {
            if (!e.isRef) return;
            e.ref = owner.ResolveValue(e.name);
            owner.DependOn(e.ref.Node());
            owner.Writes(e.ref.Node());
        };
        // All entries are resolved here, not just the one in force, because the index can change
        // at run time and select another.
        for (Entry& e : entries) linkEntry(e);
        linkEntry(fallback);
    }
}

// Reads the index anew on each call and searches the entries in order. With entries 0 and 1 and an
// index of 7 the fallback is returned. The pointer leads into this object, so a caller that writes
// through it changes the stored entry; a write to the fallback is then seen by all indexes that
// have no entry.
template <class T>
typename ValueSource<T>::Entry* ValueSource<T>::Selected() {
    // Null comes back just for sources that are not indexed; callers test the kind first and do
    // not check the pointer.
    if (kind != Kind::Indexed) return nullptr;
    const int64_t i = index.GetInt();
    for (Entry& e : entries)
        if (e.index == i) return &e;
    return &fallback;
}

template <class T>
EAccessMode ValueSource<T>::AccessMode() {
    switch (kind) {
        case Kind::Local: return RW;
        case Kind::Ref: return ref.AccessMode();
        case Kind::Indexed: {
            // This has to come before Selected, which reads the index and could not do so while
            // the index node is unreadable.
            if (!IsReadable(index.AccessMode())) return NA;
            Entry* e = Selected();
            return e->isRef ? e->ref.AccessMode() : RW;
        }
    }
    return NA;
}

// The member functions are defined in this source file, so the two types in use are instantiated
// here for other translation units to link against. Read has a template parameter of its own and
// is instantiated by the constructors that call it.
template struct ValueSource<int64_t>;
template struct ValueSource<double>;

// --- IntegerImpl ---------------------------------------------------------------------------------

IntegerImpl::IntegerImpl(NodeMapImpl& map, PropertyReader& props) : IntegerFacade<NodeImpl>(map, props) {
    m_source.Read(props, [&](const XmlProperty& p) { return props.Int(p); }, true);
    // Takes one limit in its literal and its reference form and allows at most one of them. If
    // neither is present, the flag and the name stay as they were, and DoMin, DoMax and DoInc look
    // further for a value.
    auto bound = [&](const char* name, const char* pname, int64_t& value, bool& has, RefName& ref) {
        const XmlProperty* v = props.Take(name);
        const XmlProperty* pv = props.Take(pname);
        if (v && pv) props.Fail(pv->line, std::string("<") + name + "> and <" + pname + "> are exclusive");
        if (v) {
            value = props.Int(*v);
            has = true;
        }
        if (pv) ref = props.Ref(*pv);
    };
    bound("Min", "pMin", m_min, m_hasMin, m_minName);
    bound("Max", "pMax", m_max, m_hasMax, m_maxName);
    bound("Inc", "pInc", m_inc, m_hasInc, m_incName);
    // Only a literal step can be checked at load time; one given by <pInc> is not known until its
    // node is read.
    if (m_hasInc && m_inc <= 0) props.Fail(0, "<Inc> must be positive");
    props.Take("IncMode");
    if (auto p = props.Take("ValidValueSet"))
        for (const XmlProperty& item : SplitValueList(*p)) m_validValues.push_back(props.Int(item));
    // Equal limits pass, which leaves a single permitted value. As with the step, limits given by
    // reference cannot be compared yet.
    if (m_hasMin && m_hasMax && m_min > m_max) props.Fail(0, "<Min> is greater than <Max>");
}

// The base class is linked first, then the value source, then the limits. Limits are registered as
// dependencies but not as write targets, because setting this node does not change them.
void IntegerImpl::Link() {
    IntegerFacade<NodeImpl>::Link();
    m_source.Link(*this);
    auto linkRef = [&](const RefName& name, ValueRef& ref) {
        if (name.Empty()) return;
        ref = ResolveValue(name);
        DependOn(ref.Node());
    };
    linkRef(m_minName, m_minRef);
    linkRef(m_maxName, m_maxRef);
    linkRef(m_incName, m_incRef);
}

EAccessMode IntegerImpl::NaturalAccessMode() const { return m_source.AccessMode(); }

// The verify flag is left unnamed and the target is always read with false, while ignoreCache is
// passed on so that a forced read reaches the node behind the reference.
int64_t IntegerImpl::DoGetInt(bool, bool ignoreCache) {
    switch (m_source.kind) {
        case ValueSource<int64_t>::Kind::Local: return m_source.value;
        case ValueSource<int64_t>::Kind::Ref: return m_source.ref.GetInt(false, ignoreCache);
        case ValueSource<int64_t>::Kind::Indexed: {
            auto* e = m_source.Selected();
            return e->isRef ? e->ref.GetInt(false, ignoreCache) : e->value;
        }
    }
    return 0;
}

// Changed is called where the value is stored in this object. With a reference the write goes to
// the target's SetInt, which also receives the verify flag, and no Changed is raised from here.
void IntegerImpl::DoSetInt(int64_t value, bool verify) {
    switch (m_source.kind) {
        case ValueSource<int64_t>::Kind::Local:
            m_source.value = value;
            Changed();
            return;
        case ValueSource<int64_t>::Kind::Ref: m_source.ref.SetInt(value, verify); return;
        case ValueSource<int64_t>::Kind::Indexed: {
            auto* e = m_source.Selected();
            if (e->isRef) {
                e->ref.SetInt(value, verify);
            } else {
                e->value = value;
                Changed();
            }
            return;
        }
    }
}

// The nearest source wins: the <pMin> node, then the literal <Min>, then the minimum of the
// <pValue> target, then the limit of the type. A <Min> of 0 over a target that allows -10
// therefore gives 0. DoMax and DoInc search in the same order.
int64_t IntegerImpl::DoMin() {
    if (m_minRef) return m_minRef.GetInt();
    if (m_hasMin) return m_min;
    if (m_source.kind == ValueSource<int64_t>::Kind::Ref) return m_source.ref.IntMin();
    return std::numeric_limits<int64_t>::min();
}

int64_t IntegerImpl::DoMax() {
    if (m_maxRef) return m_maxRef.GetInt();
    if (m_hasMax) return m_max;
    if (m_source.kind == ValueSource<int64_t>::Kind::Ref) return m_source.ref.IntMax();
    return std::numeric_limits<int64_t>::max();
}

int64_t IntegerImpl::DoInc() {
    if (m_incRef) return m_incRef.GetInt();
    if (m_hasInc) return m_inc;
    if (m_source.kind == ValueSource<int64_t>::Kind::Ref) return m_source.ref.IntInc();
    // Without any stated step every integer is allowed, hence 1 and not 0.
    return 1;
}

bool IntegerImpl::DoIsCacheValid() const {
    if (m_source.kind == ValueSource<int64_t>::Kind::Ref) return m_source.ref.IsCacheValid();
    return true;
}

// --- FloatImpl -----------------------------------------------------------------------------------

FloatImpl::FloatImpl(NodeMapImpl& map, PropertyReader& props) : FloatFacade<NodeImpl>(map, props) {
    m_source.Read(props, [&](const XmlProperty& p) { return props.Float(p); }, true);
    auto bound = [&](const char* name, const char* pname, double& value, bool& has, RefName& ref) {
        const XmlProperty* v = props.Take(name);
        const XmlProperty* pv = props.Take(pname);
        if (v && pv) props.Fail(pv->line, std::string("<") + name + "> and <" + pname + "> are exclusive");
        if (v) {
            value = props.Float(*v);
            has = true;
        }
        if (pv) ref = props.Ref(*pv);
    };
    bound("Min", "pMin", m_min, m_hasMin, m_minName);
    bound("Max", "pMax", m_max, m_hasMax, m_maxName);
    bound("Inc", "pInc", m_inc, m_hasInc, m_incName);
    // Written as a negated comparison so that NaN is rejected too; m_inc <= 0 would be false for
    // NaN and let it through.
    if (m_hasInc && !(m_inc > 0)) props.Fail(0, "<Inc> must be positive");
    props.Take("IncMode");
    if (auto p = props.Take("ValidValueSet"))
        for (const XmlProperty& item : SplitValueList(*p)) m_validValues.push_back(props.Float(item));
    if (m_hasMin && m_hasMax && m_min > m_max) props.Fail(0, "<Min> is greater than <Max>");
}

void FloatImpl::Link() {
    FloatFacade<NodeImpl>::Link();
    // Resolves the value source before the limits, as in IntegerImpl, with the limits again
    // registered for reading only.
    m_source.Link(*this);
    auto linkRef = [&](const RefName& name, ValueRef& ref) {
        if (name.Empty()) return;
        ref = ResolveValue(name);
        DependOn(ref.Node());
    };
    linkRef(m_minName, m_minRef);
    linkRef(m_maxName, m_maxRef);
    linkRef(m_incName, m_incRef);
}

EAccessMode FloatImpl::NaturalAccessMode() const { return m_source.AccessMode(); }

double FloatImpl::DoGetFloat(bool, bool ignoreCache) {
    switch (m_source.kind) {
        case ValueSource<double>::Kind::Local: return m_source.value;
        case ValueSource<double>::Kind::Ref: return m_source.ref.GetFloat(false, ignoreCache);
        case ValueSource<double>::Kind::Indexed: {
            auto* e = m_source.Selected();
            return e->isRef ? e->ref.GetFloat(false, ignoreCache) : e->value;
        }
    }
    return 0;
}

// Follows IntegerImpl::DoSetInt: a literal, whether single or in the indexed table, is overwritten
// in place and followed by Changed, while a reference is handed the value and the verify flag.
void FloatImpl::DoSetFloat(double value, bool verify) {
    switch (m_source.kind) {
        case ValueSource<double>::Kind::Local:
            m_source.value = value;
            Changed();
            return;
        case ValueSource<double>::Kind::Ref: m_source.ref.SetFloat(value, verify); return;
        case ValueSource<double>::Kind::Indexed: {
            auto* e = m_source.Selected();
            if (e->isRef) {
                e->ref.SetFloat(value, verify);
            } else {
                e->value = value;
                Changed();
            }
            return;
        }
    }
}

double FloatImpl::DoMin() {
    if (m_minRef) return m_minRef.GetFloat();
    if (m_hasMin) return m_min;
    if (m_source.kind == ValueSource<double>::Kind::Ref) return m_source.ref.FloatMin();
    // The negated maximum is needed because numeric_limits<double>::min() is the smallest positive
    // normal number, not the lowest value.
    return -std::numeric_limits<double>::max();
}

double FloatImpl::DoMax() {
    if (m_maxRef) return m_maxRef.GetFloat();
    if (m_hasMax) return m_max;
    if (m_source.kind == ValueSource<double>::Kind::Ref) return m_source.ref.FloatMax();
    return std::numeric_limits<double>::max();
}

// Tells whether a step exists at all, which a float node may lack, unlike an integer node. A
// <pValue> target is asked only if it is a float; another kind of target contributes no step here.
bool FloatImpl::DoHasInc() {
    if (m_incRef || m_hasInc) return true;
    if (m_source.kind == ValueSource<double>::Kind::Ref) return m_source.ref.IsFloat() && m_source.ref.FloatHasInc();
    return false;
}

double FloatImpl::DoInc() {
    if (m_incRef) return m_incRef.GetFloat();
    if (m_hasInc) return m_inc;
    if (m_source.kind == ValueSource<double>::Kind::Ref && m_source.ref.IsFloat()) return m_source.ref.FloatInc();
    // Zero stands for no step, in line with DoHasInc returning false. It cannot be confused with a
    // literal <Inc>, which the constructor requires to be positive.
    return 0;
}

bool FloatImpl::DoIsCacheValid() const {
    if (m_source.kind == ValueSource<double>::Kind::Ref) return m_source.ref.IsCacheValid();
    return true;
}

// --- StringImpl ----------------------------------------------------------------------------------

namespace {
// The least maximum length reported for a string held in the node itself; DoMaxLength raises it
// for a longer stored text.
const int64_t kLocalStringMaxLength = 4096;
}

StringImpl::StringImpl(NodeMapImpl& map, PropertyReader& props) : StringFacade<NodeImpl>(map, props) {
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    if (v) m_value = v->text;
    if (pv) m_name = props.Ref(*pv);
}

// The target is kept twice: m_refNode for access mode and dependencies, and m_ref, the same object
// seen as IString, for the text. The cast gives null if the node is not a string, and that stops
// the linking before either pointer is used.
void StringImpl::Link() {
    StringFacade<NodeImpl>::Link();
    if (m_name.Empty()) return;
    m_refNode = Resolve(m_name);
    m_ref = dynamic_cast<IString*>(m_refNode);
    if (!m_ref) LinkError(m_name.line, "'" + m_name.name + "' is not a string node");
    DependOn(m_refNode);
    Writes(m_refNode);
}

EAccessMode StringImpl::NaturalAccessMode() const { return m_refNode ? m_refNode->GetAccessMode() : RW; }

std::string StringImpl::DoGetString(bool, bool ignoreCache) {
    // The std::string is built from the returned temporary before that is destroyed. Passing
    // through c_str() ends the text at the first zero byte.
    if (m_ref) return m_ref->GetValue(false, ignoreCache).c_str();
    return m_value;
}

void StringImpl::DoSetString(const std::string& value, bool verify) {
    if (m_ref) {
        m_ref->SetValue(value.c_str(), verify);
        return;
    }
    m_value = value;
    Changed();
}

int64_t StringImpl::DoMaxLength() {
    if (m_ref) return m_ref->GetMaxLength();
    // Keeps the reported maximum from falling below the current length: with a stored text of 5000
    // characters the answer is 5000, not 4096.
    return std::max<int64_t>(kLocalStringMaxLength, static_cast<int64_t>(m_value.size()));
}

// --- BooleanImpl ---------------------------------------------------------------------------------

BooleanImpl::BooleanImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    // The on and off values are needed before <Value>, because a numeric <Value> is interpreted by
    // means of them.
    if (auto p = props.Take("OnValue")) m_on = props.Int(*p);
    if (auto p = props.Take("OffValue")) m_off = props.Int(*p);
    // With equal values GetValue could not tell the two states apart.
    if (m_on == m_off) props.Fail(0, "<OnValue> and <OffValue> are equal");
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    if (v) {
        if (v->text == "true" || v->text == "True") {
            m_value = true;
        } else if (v->text == "false" || v->text == "False") {
            m_value = false;
        } else {
            const int64_t raw = props.Int(*v);
            // A number that matches neither value counts as true unless it is 0. With on = 1 and
            // off = 2, a raw 0 is false and a raw 5 is true. With on = 0 and off = 1, the first
            // test makes 0 true. This leniency is for the literal alone; GetValue rejects such
            // numbers from a referenced node.
            m_value = raw == m_on || (raw != m_off && raw != 0);
        }
    }
    if (pv) m_name = props.Ref(*pv);
}

void BooleanImpl::Link() {
    NodeImpl::Link();
    if (m_name.Empty()) return;
    m_ref = ResolveValue(m_name);
    DependOn(m_ref.Node());
    Writes(m_ref.Node());
}

EAccessMode BooleanImpl::NaturalAccessMode() const { return m_ref ? m_ref.AccessMode() : RW; }

// Writability is checked before anything is altered. With a reference the on or off value is
// written to the target, so the flag itself is stored only for a local boolean.
void BooleanImpl::SetValue(bool Value, bool Verify) {
    Mutate([&] {
        CheckWritable();
        if (m_ref) {
            m_ref.SetInt(Value ? m_on : m_off, Verify);
        } else {
            m_value = Value;
            Changed();
        }
    });
}

IBoolean& BooleanImpl::operator=(bool Value) {
    SetValue(Value);
    return *this;
}

// A local value is returned directly. A referenced number has to equal the on or the off value
// exactly: with 1 and 0, a raw 2 ends in an out-of-range error instead of being taken as true.
bool BooleanImpl::GetValue(bool Verify, bool IgnoreCache) const {
    auto lock = Lock();
    CheckReadable();
    if (!m_ref) return m_value;
    const int64_t raw = m_ref.GetInt(false, IgnoreCache);
    if (raw == m_on) return true;
    if (raw == m_off) return false;
    Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(raw) + " is neither the on value " +
                                       std::to_string(m_on) + " nor the off value " + std::to_string(m_off));
}

GenICam::gcstring BooleanImpl::ToString(bool Verify, bool IgnoreCache) {
    return GetValue(Verify, IgnoreCache) ? "1" : "0";
}

// Accepts more spellings than ToString produces, ignoring case and surrounding blanks, so " On "
// sets true. The error message quotes the text as it was given, before trimming.
void BooleanImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    std::string text = ValueStr.c_str();
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char outside ASCII may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "1" || text == "true" || text == "yes" || text == "on") return SetValue(true, Verify);
    if (text == "0" || text == "false" || text == "no" || text == "off") return SetValue(false, Verify);
    Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + std::string(ValueStr.c_str()) + "' is not a boolean (1, 0, true or false)");
}

// --- CommandImpl ---------------------------------------------------------------------------------

CommandImpl::CommandImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    m_local = v != nullptr;
    if (pv) m_name = props.Ref(*pv);
    const XmlProperty* c = props.Take("CommandValue");
    const XmlProperty* pc = props.Take("pCommandValue");
    if (c && pc) props.Fail(pc->line, "<CommandValue> and <pCommandValue> are exclusive");
    if (c) m_command = props.Int(*c);
    if (pc) m_commandName = props.Ref(*pc);
}

// The target is registered as written, the command value node just as a dependency, since Execute
// reads the one and writes the other.
void CommandImpl::Link() {
    NodeImpl::Link();
    if (!m_name.Empty()) {
        m_ref = ResolveValue(m_name);
        DependOn(m_ref.Node());
        Writes(m_ref.Node());
    }
    if (!m_commandName.Empty()) {
        m_commandRef = ResolveValue(m_commandName);
        DependOn(m_commandRef.Node());
    }
}

// An unreadable command value makes the whole command unavailable, because Execute would not know
// what to write.
EAccessMode CommandImpl::NaturalAccessMode() const {
    if (!ValueRefReadable(m_commandRef)) return NA;
    return m_ref ? m_ref.AccessMode() : RW;
}

int64_t CommandImpl::CommandValue() { return m_commandRef ? m_commandRef.GetInt() : m_command; }

// A command without a <pValue> writes nothing and only raises Changed; it never enters the running
// state, so IsDone reports it as finished at once.
void CommandImpl::Execute(bool Verify) {
    Mutate([&] {
        CheckWritable();
        if (m_ref) {
            m_ref.SetInt(CommandValue(), Verify);
            // Set after the write, so a write that throws does not leave the command marked as
            // running.
            m_running = true;
        }
        Changed();
    });
}

// Works inside Mutate rather than under a plain Lock because polling can end the running state and
// raise Changed. Once the command is found finished, later calls return true without reading the
// target until the next Execute.
bool CommandImpl::IsDone(bool Verify) {
    bool done = true;
    Mutate([&] {
        if (!m_ref || !m_running) return;
        // A target that cannot be read gives no sign of completion, so polling stops here and the
        // command counts as done.
        if (!IsReadable(m_ref.AccessMode())) {
            m_running = false;
            return;
        }
        // The command is done when the target no longer holds the command value, for instance when
        // a written 1 reads back as 0. The cache must be bypassed, since a cached copy of the
        // written value would keep the command running.
        done = m_ref.GetInt(false, true) != CommandValue();
        if (done) {
            m_running = false;
            Changed();
        }
    });
    return done;
}

GenICam::gcstring CommandImpl::ToString(bool, bool) { return IsDone() ? "1" : "0"; }

// Only the exact texts "0" and "false" do nothing; any other text, the empty one included,
// executes the command. This fits ToString, where "0" means still running.
void CommandImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    const std::string text = ValueStr.c_str();
    if (text == "0" || text == "false") return;
    Execute(Verify);
}

// --- EnumerationImpl -----------------------------------------------------------------------------

EnumerationImpl::EnumerationImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    for (auto p : props.TakeAll("EnumEntry")) m_entryNames.push_back(RefName{p->text, p->line});
    if (m_entryNames.empty()) props.Fail(0, "an enumeration needs at least one <EnumEntry>");
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    if (v && pv) props.Fail(pv->line, "<Value> and <pValue> are exclusive");
    if (!v && !pv) props.Fail(0, "needs a <Value> or <pValue>");
    if (v) m_value = props.Int(*v);
    if (pv) m_name = props.Ref(*pv);
}

// Entries are kept in the order of the XML, which is also the order in which they are listed and
// searched. It must run once only: on a second run each entry would meet itself in the duplicate
// check and fail.
void EnumerationImpl::Link() {
    NodeImpl::Link();
    for (const RefName& name : m_entryNames) {
        auto* entry = dynamic_cast<EnumEntryImpl*>(Resolve(name));
        if (!entry) LinkError(name.line, "'" + name.name + "' is not an enumeration entry");
        // FindEntry returns the first entry with a value, so a second one with the same value
        // could never be the current entry. Comparing with the entries already linked covers each
        // pair once.
        for (EnumEntryImpl* other : m_entries)
            if (other->GetValue() == entry->GetValue())
                LinkError(entry->Line(), "the entries '" + other->Symbolic() + "' and '" + entry->Symbolic() +
                                             "' have the same value " + std::to_string(entry->GetValue()));
        m_entries.push_back(entry);
        // The availability of the entries decides what can be listed and set, so a change in one
        // of them concerns the enumeration as well.
        DependOn(entry);
    }
    if (!m_name.Empty()) {
        m_ref = ResolveValue(m_name);
        DependOn(m_ref.Node());
        Writes(m_ref.Node());
    }
}

EAccessMode EnumerationImpl::NaturalAccessMode() const { return m_ref ? m_ref.AccessMode() : RW; }

EnumEntryImpl* EnumerationImpl::FindEntry(int64_t value) const {
    for (EnumEntryImpl* e : m_entries)
        if (e->GetValue() == value) return e;
    return nullptr;
}

namespace {
// Edit distance, letters compared without case ("mono8" is one step from nothing).
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the usual distance table is enough. Before each pass row[j] holds the cost of
    // turning the letters of a handled so far into the first j letters of b; at first that is j
    // insertions. "Mono" against "mono8" ends at 1, for the added digit.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left, which the single row would otherwise lose when row[j
        // - 1] is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}
}  // namespace

// Messages list what the user can choose now: a camera may know hundreds of entries it does
// not offer.
std::string EnumerationImpl::AvailableNames() const {
    std::string names;
    for (EnumEntryImpl* e : m_entries)
        if (IsAvailable(e->GetAccessMode())) names += (names.empty() ? "" : ", ") + e->Symbolic();
    return names.empty() ? "none" : names;
}

std::string EnumerationImpl::ClosestAvailableNames(const std::string& symbolic) const {
    if (symbolic.size() > 256) return {};  // no quadratic work on a long input
    std::vector<std::pair<size_t, const std::string*>> near;
    // Short names may differ by up to two edits, longer ones by a third of their length: 5 letters
    // allow 2 and 12 letters allow 4.
    const size_t limit = std::max<size_t>(2, symbolic.size() / 3);
    for (EnumEntryImpl* e : m_entries) {
        if (!IsAvailable(e->GetAccessMode())) continue;
        const size_t d = Distance(symbolic, e->Symbolic());
        // Stores the address of the entry's own string, so Symbolic has to return a reference to a
        // string that outlives this call.
        if (d <= limit) near.emplace_back(d, &e->Symbolic());
    }
    // A stable sort keeps names of equal distance in the order of the entries, so the same input
    // gives the same message.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string names;
    // At most five names are offered. An empty result tells FromString to list the available names
    // instead.
    for (size_t i = 0; i < near.size() && i < 5; ++i) names += (names.empty() ? "'" : ", '") + *near[i].second + "'";
    return names;
}

void EnumerationImpl::GetSymbolics(StringList_t& Symbolics) {
    auto lock = Lock();
    Symbolics.clear();
    for (EnumEntryImpl* e : m_entries)
        if (IsAvailable(e->GetAccessMode())) Symbolics.push_back(e->Symbolic().c_str());
}

// Returns all entries, whether available or not, unlike GetSymbolics, which lists only those that
// can be chosen now.
void EnumerationImpl::GetEntries(NodeList_t& Entries) {
    auto lock = Lock();
    Entries.clear();
    for (EnumEntryImpl* e : m_entries) Entries.push_back(e);
}

IEnumeration& EnumerationImpl::operator=(const GenICam::gcstring& ValueStr) {
    FromString(ValueStr);
    return *this;
}

// A value without an entry is refused in any case, whereas an entry that is merely unavailable is
// refused only with Verify. Both checks come before the write, so a refused value changes nothing.
void EnumerationImpl::SetIntValue(int64_t Value, bool Verify) {
    Mutate([&] {
        CheckWritable();
        EnumEntryImpl* entry = FindEntry(Value);
        if (!entry) Fail(GENICAM_ERR_INVALID_ARGUMENT, "the value " + std::to_string(Value) + " is no entry of the enumeration");
        if (Verify && !IsAvailable(entry->GetAccessMode())) {
            const std::string reason = entry->UnavailableReason();
            Fail(GENICAM_ERR_ACCESS, "the entry '" + entry->Symbolic() + "' is not available" +
                                         (reason.empty() ? std::string() : ": " + reason) +
                                         " (available: " + AvailableNames() + ")");
        }
        if (m_ref) {
            m_ref.SetInt(Value, Verify);
        } else {
            m_value = Value;
            Changed();
        }
    });
}

// Verify applies to the entry, not to the read of the target, which is made with false. Without it
// the raw number is returned even if no entry has that value.
int64_t EnumerationImpl::GetIntValue(bool Verify, bool IgnoreCache) {
    auto lock = Lock();
    CheckReadable();
    const int64_t value = m_ref ? m_ref.GetInt(false, IgnoreCache) : m_value;
    if (Verify) {
        EnumEntryImpl* entry = FindEntry(value);
        if (!entry || !IsAvailable(entry->GetAccessMode()))
            Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " is no available entry");
    }
    return value;
}

GenICam::gcstring EnumerationImpl::operator*() { return GetCurrentEntry()->GetSymbolic(); }

// Compares the name exactly, without trimming, and does not look at availability. An unknown name
// gives null here, while FromString raises an error for it.
IEnumEntry* EnumerationImpl::GetEntryByName(const GenICam::gcstring& Symbolic) {
    auto lock = Lock();
    for (EnumEntryImpl* e : m_entries)
        if (e->Symbolic() == Symbolic.c_str()) return e;
    return nullptr;
}

IEnumEntry* EnumerationImpl::GetEntry(const int64_t IntValue) {
    auto lock = Lock();
    return FindEntry(IntValue);
}

IEnumEntry* EnumerationImpl::GetCurrentEntry(bool Verify, bool IgnoreCache) {
    // Held over both the read and the search. GetIntValue locks again, so the lock has to be one
    // that the same thread can take twice.
    auto lock = Lock();
    const int64_t value = GetIntValue(Verify, IgnoreCache);
    EnumEntryImpl* entry = FindEntry(value);
    // Reached when Verify is off and the target holds a number without an entry. Callers such as
    // ToString can therefore use the result without a null check.
    if (!entry) Fail(GENICAM_ERR_OUT_OF_RANGE, "the current value " + std::to_string(value) + " is no entry of the enumeration");
    return entry;
}

GenICam::gcstring EnumerationImpl::ToString(bool Verify, bool IgnoreCache) {
    return GetCurrentEntry(Verify, IgnoreCache)->GetSymbolic();
}

// The comparison respects case but the suggestions do not: "mono8" does not match an entry
// "Mono8", yet its distance is 0, so that name is offered first if it is available.
void EnumerationImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    std::string symbolic = ValueStr.c_str();
    symbolic.erase(0, symbolic.find_first_not_of(" \t"));
    symbolic.erase(symbolic.find_last_not_of(" \t") + 1);
    EnumEntryImpl* entry = nullptr;
    {
        auto lock = Lock();
        for (EnumEntryImpl* e : m_entries)
            if (e->Symbolic() == symbolic) entry = e;
        if (!entry) {
            const std::string near = ClosestAvailableNames(symbolic);
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + symbolic + "' is no entry of the enumeration (" +
                                                   (near.empty() ? "available: " + AvailableNames()
                                                                 : "did you mean: " + near + "?") + ")");
        }
    }
    // The lock of the search is released by now. SetIntValue looks the entry up again by its value
    // and checks access at the time of the write.
    SetIntValue(entry->GetValue(), Verify);
}

// --- EnumEntryImpl -------------------------------------------------------------------------------

EnumEntryImpl::EnumEntryImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    // The name is chosen in steps: the node's own name, replaced by its symbolic name if that is
    // not empty, replaced in turn by a <Symbolic> property further down.
    m_symbolic = props.Node().symbolic.empty() ? props.Node().name : props.Node().symbolic;
    const XmlProperty* v = props.Take("Value");
    if (!v) props.Fail(0, "an enumeration entry needs a <Value>");
    m_value = props.Int(*v);
    // Default for entries without a <NumericValue>: a value of 3 gives 3.0.
    m_numeric = static_cast<double>(m_value);
    if (auto p = props.Take("NumericValue")) m_numeric = props.Float(*p);
    if (auto p = props.Take("Symbolic")) m_symbolic = p->text;
    if (auto p = props.Take("IsSelfClearing")) m_selfClearing = props.YesNo(*p);
}

void EnumEntryImpl::FromString(const GenICam::gcstring&, bool) {
    Fail(GENICAM_ERR_ACCESS, "an enumeration entry cannot be written");
}

// --- CategoryImpl --------------------------------------------------------------------------------

CategoryImpl::CategoryImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    for (auto p : props.TakeAll("pFeature")) m_featureNames.push_back(props.Ref(*p));
}

// Connects both directions, category to feature and feature to parent, so a feature can belong to
// several categories. Both lists are appended to, so a second run would enter everything twice.
void CategoryImpl::Link() {
    NodeImpl::Link();
    for (const RefName& name : m_featureNames) {
        NodeImpl* feature = Resolve(name);
        features.push_back(feature);
        feature->parents.push_back(this);
    }
}

void CategoryImpl::GetFeatures(FeatureList_t& Features) const {
    auto lock = Lock();
    Features.clear();
    // Nodes that do not implement IValue are left out, so the result can be shorter than the list
    // of linked features.
    for (NodeImpl* f : features)
        if (IValue* v = dynamic_cast<IValue*>(f)) Features.push_back(v);
}

void CategoryImpl::FromString(const GenICam::gcstring&, bool) {
    Fail(GENICAM_ERR_ACCESS, "a category has no value to write");
}

}  // namespace Corvane::GenApi::impl
