/*
 * Implements an enumeration node, which maps symbolic names to integers kept locally or in a
 * referenced node. Link() turns entry names into entry nodes and resolves the reference. Text
 * writes go through FromString() to SetIntValue(), and text reads go through GetCurrentEntry() to
 * GetIntValue(), so the integer is the real state and the names are looked up from it. Entries may
 * be unavailable at times, which listings, checks and error messages take into account.
 */
#include "genapi/ValueNodes.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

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
        // The cast gives null for a node of another kind, which must be refused before the entry
        // is used below.
        auto* entry = dynamic_cast<EnumEntryImpl*>(Resolve(name));
        if (!entry) LinkError(name.line, "'" + name.name + "' is not an enumeration entry");
        // Each new entry is compared with those already linked. Unique values let FindEntry() stop
        // at its first match; repeated symbolics are not refused here.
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

// Ignores availability, and gives null for an unknown value, so callers must check both where they
// matter.
EnumEntryImpl* EnumerationImpl::FindEntry(int64_t value) const {
    for (EnumEntryImpl* e : m_entries)
        if (e->GetValue() == value) return e;
    return nullptr;
}

namespace {
// Edit distance, letters compared without case ("mono8" is one step from nothing).
size_t Distance(const std::string& a, const std::string& b) {
    // A single row replaces the full table: after step i, row[j] is the distance between the first
    // i letters of a and the first j of b. It starts as the cost of inserting j letters.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the loop overwrites before it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of dropping a letter, adding one, and replacing or keeping one. "mono8"
            // to "Mono10" costs 2: replace 8 with 1, then add 0.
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
    // Longer names tolerate more errors: 5 letters allow 2 edits (5 / 3 is 1, raised to 2), and 12
    // letters allow 4.
    const size_t limit = std::max<size_t>(2, symbolic.size() / 3);
    for (EnumEntryImpl* e : m_entries) {
        if (!IsAvailable(e->GetAccessMode())) continue;
        const size_t d = Distance(symbolic, e->Symbolic());
        if (d <= limit) near.emplace_back(d, &e->Symbolic());
    }
    // Nearest first; the stable sort keeps entry order among equal distances, and the loop below
    // takes at most five.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string names;
    for (size_t i = 0; i < near.size() && i < 5; ++i) names += (names.empty() ? "'" : ", '") + *near[i].second + "'";
    return names;
}

void EnumerationImpl::GetSymbolics(StringList_t& Symbolics) {
    auto lock = Lock();
    Symbolics.clear();
    // Lists only entries available now, unlike GetEntries(), which returns all of them.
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
        // An unknown number is refused even without Verify; only the availability check below is
        // optional.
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

int64_t EnumerationImpl::GetIntValue(bool Verify, bool IgnoreCache) {
    auto lock = Lock();
    CheckReadable();
    const int64_t value = m_ref ? m_ref.GetInt(false, IgnoreCache) : m_value;
    // Without Verify, a number that matches no entry is returned as it is. GetCurrentEntry() still
    // refuses it, since it has no entry to return.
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
    // An unknown name gives null here, while FromString() fails with suggestions.
    return nullptr;
}

IEnumEntry* EnumerationImpl::GetEntry(const int64_t IntValue) {
    auto lock = Lock();
    return FindEntry(IntValue);
}

IEnumEntry* EnumerationImpl::GetCurrentEntry(bool Verify, bool IgnoreCache) {
    // Held across both steps so that the value and its entry belong together. GetIntValue() locks
    // again, so the lock must be re-entrant.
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
        // The lock covers only the search and the error message, and is released before
        // SetIntValue() starts its own Mutate().
        auto lock = Lock();
        // No early exit, so the last match wins: with two entries "A" of values 1 and 2, writing
        // "A" sets 2.
        for (EnumEntryImpl* e : m_entries)
            if (e->Symbolic() == symbolic) entry = e;
        if (!entry) {
            const std::string near = ClosestAvailableNames(symbolic);
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + symbolic + "' is no entry of the enumeration (" +
                                                   (near.empty() ? "available: " + AvailableNames()
                                                                 : "did you mean: " + near + "?") + ")");
        }
    }
    // Availability and write access are checked there, not during the name search.
    SetIntValue(entry->GetValue(), Verify);
}

}  // namespace Corvane::GenApi::impl
