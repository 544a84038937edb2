#include "genapi/ValueNodes.h"

#include <string>

#include "core/Text.h"

namespace Corvane::GenApi::impl {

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

void EnumerationImpl::Link() {
    NodeImpl::Link();
    for (const RefName& name : m_entryNames) {
        auto* entry = dynamic_cast<EnumEntryImpl*>(Resolve(name));
        if (!entry) LinkError(name.line, "'" + name.name + "' is not an enumeration entry");
        for (EnumEntryImpl* other : m_entries)
            if (other->GetValue() == entry->GetValue())
                LinkError(entry->Line(), "the entries '" + other->Symbolic() + "' and '" + entry->Symbolic() +
                                             "' have the same value " + std::to_string(entry->GetValue()));
        m_entries.push_back(entry);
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

void EnumerationImpl::GetSymbolics(StringList_t& Symbolics) {
    auto lock = Lock();
    Symbolics.clear();
    for (EnumEntryImpl* e : m_entries)
        if (IsAvailable(e->GetAccessMode())) Symbolics.push_back(e->Symbolic().c_str());
}

void EnumerationImpl::GetEntries(NodeList_t& Entries) {
    auto lock = Lock();
    Entries.clear();
    for (EnumEntryImpl* e : m_entries) Entries.push_back(e);
}

IEnumeration& EnumerationImpl::operator=(const GenICam::gcstring& ValueStr) {
    FromString(ValueStr);
    return *this;
}

void EnumerationImpl::SetIntValue(int64_t Value, bool Verify) {
    Mutate([&] {
        CheckWritable();
        EnumEntryImpl* entry = FindEntry(Value);
        if (!entry) Fail(GENICAM_ERR_INVALID_ARGUMENT, "the value " + std::to_string(Value) + " is no entry of the enumeration");
        if (Verify && !IsAvailable(entry->GetAccessMode()))
            Fail(GENICAM_ERR_ACCESS, "the entry '" + entry->Symbolic() + "' is not available");
        if (m_ref) {
            m_ref.SetInt(Value, Verify);
        } else {
            m_value = Value;
            Changed();
        }
    });
}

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

IEnumEntry* EnumerationImpl::GetEntryByName(const GenICam::gcstring& Symbolic) {
    auto lock = Lock();
    // Of entries sharing a symbolic the last one counts, as for FromString and in GenICam tools.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if ((*it)->Symbolic() == Symbolic.c_str()) return *it;
    return nullptr;
}

IEnumEntry* EnumerationImpl::GetEntry(const int64_t IntValue) {
    auto lock = Lock();
    return FindEntry(IntValue);
}

IEnumEntry* EnumerationImpl::GetCurrentEntry(bool Verify, bool IgnoreCache) {
    auto lock = Lock();
    const int64_t value = GetIntValue(Verify, IgnoreCache);
    EnumEntryImpl* entry = FindEntry(value);
    if (!entry) Fail(GENICAM_ERR_OUT_OF_RANGE, "the current value " + std::to_string(value) + " is no entry of the enumeration");
    return entry;
}

GenICam::gcstring EnumerationImpl::ToString(bool Verify, bool IgnoreCache) {
    return GetCurrentEntry(Verify, IgnoreCache)->GetSymbolic();
}

void EnumerationImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    const std::string symbolic = Corvane::detail::Trimmed(ValueStr.c_str(), " \t");
    EnumEntryImpl* entry = nullptr;
    {
        auto lock = Lock();
        for (EnumEntryImpl* e : m_entries)
            if (e->Symbolic() == symbolic) entry = e;
        if (!entry) {
            std::string names;
            for (EnumEntryImpl* e : m_entries) names += (names.empty() ? "" : ", ") + e->Symbolic();
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + symbolic + "' is no entry of the enumeration (entries: " + names + ")");
        }
    }
    SetIntValue(entry->GetValue(), Verify);
}

}  // namespace Corvane::GenApi::impl
