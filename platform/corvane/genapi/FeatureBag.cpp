// CFeatureBag: the streamable features of a node map as text, and back.
#include "Corvane/GenApi/FeatureBag.h"

#include <cstdlib>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>

#include "Corvane/GenApi/GenApi.h"
#include "core/Throw.h"
#include "genapi/ValueText.h"

namespace Corvane::GenApi {

namespace {

const char* const kHeader = "# GenApi persistence file (Corvane feature bag, version 1)";
const char* const kInfoPrefix = "# Info: ";

// Keeps a value on one line and free of tabs, since ToText ends an entry with a newline and parts
// name from value with a tab. The backslash is escaped too, so that a value holding a backslash
// and the letter t does not come back as a tab.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        // Any other escaped character stands for itself, which is how a doubled backslash becomes
        // a single one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The value to persist of a feature: floats with every digit, the rest as ToString gives it.
std::string ValueText(IValue* value) {
    if (auto* f = dynamic_cast<IFloat*>(value)) return impl::FormatFloat(f->GetValue(), fnAutomatic, 17);
    return value->ToString().c_str();
}

// A feature a bag stores: a streamable value that can be read and written.
IValue* Persistable(INode* node) {
    // A null node gives a null value here, so the next line returns before it touches the node.
    auto* value = dynamic_cast<IValue*>(node);
    if (!value || !node->IsStreamable()) return nullptr;
    if (dynamic_cast<ICategory*>(node) || dynamic_cast<IEnumEntry*>(node) || dynamic_cast<ICommand*>(node)) return nullptr;
    // Access can change with the selector values, hence StoreToBag asks again for each
    // combination.
    if (!IsReadable(node) || !IsWritable(node)) return nullptr;
    return value;
}

}  // namespace

// Paired with operator delete below: both must stay on the malloc heap. A size of zero asks for
// one byte, because malloc(0) may return null without being out of memory.
void* CFeatureBag::operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void CFeatureBag::operator delete(void* p) { std::free(p); }

CFeatureBag::CFeatureBag() = default;
CFeatureBag::~CFeatureBag() = default;

void CFeatureBag::SetInfo(GenICam::gcstring& Info) { m_info = Info.c_str(); }

void CFeatureBag::PersistFeature(IValue& item) {
    m_entries.emplace_back(item.GetNode()->GetName().c_str(), ValueText(&item));
}

// Replaces the entries but keeps the info text. The result counts feature values, not selector
// entries: a feature with one selector of two usable values adds two selector entries, two values
// and a closing selector entry, yet counts as 2.
int64_t CFeatureBag::StoreToBag(INodeMap* pNodeMap, const int MaxNumPersistSkriptEntries) {
    if (!pNodeMap) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "No node map to store into the feature bag");
    m_entries.clear();
    int64_t count = 0;
    // A negative maximum means no limit, and 0 stores nothing.
    auto full = [&] { return MaxNumPersistSkriptEntries >= 0 && count >= MaxNumPersistSkriptEntries; };
    auto store = [&](IValue* value) {
        if (full()) return;
        m_entries.emplace_back(value->GetNode()->GetName().c_str(), ValueText(value));
        ++count;
    };
    auto storeSelector = [&](IValue* selector) {
        m_entries.emplace_back(selector->GetNode()->GetName().c_str(), std::string(selector->ToString().c_str()));
    };
    NodeList_t nodes;
    pNodeMap->GetNodes(nodes);
    for (size_t i = 0; i < nodes.size() && !full(); ++i) {
        IValue* value = Persistable(nodes[i]);
        if (!value) continue;
        CSelectorSet selectors(nodes[i]);
        if (selectors.IsEmpty()) {
            store(value);
            continue;
        }
        try {
            if (selectors.SetFirst()) {
                do {
                    // In a do loop, continue jumps to the condition, so an unusable combination
                    // still moves on through SetNext.
                    if (!Persistable(nodes[i])) continue;
                    FeatureList_t list;
                    selectors.GetSelectorList(list);
                    // The selectors go in ahead of the value because LoadFromBag replays the
                    // entries in order, and the value has to land under the combination it was
                    // read from.
                    for (size_t k = 0; k < list.size(); ++k) storeSelector(list[k]);
                    store(value);
                } while (!full() && selectors.SetNext());
            }
        } catch (const Exception&) {
            // A selector value that cannot be set ends the iteration of this feature.
        }
        // Stands after the catch, so the selectors are put back whether the iteration finished,
        // reached the limit or ended in an exception.
        selectors.Restore();
        // The restored selector values are stored last, so that loading the bag also ends on them.
        FeatureList_t list;
        selectors.GetSelectorList(list);
        for (size_t k = 0; k < list.size(); ++k) storeSelector(list[k]);
    }
    return count;
}

// With an error list, or with Verify off, a failing entry is noted and the rest are still applied.
// Without a list, Verify turns the first failure into an exception, and the entries before it stay
// applied.
bool CFeatureBag::LoadFromBag(INodeMap* pNodeMap, bool Verify, GenICam::gcstring_vector* pErrorList) {
    if (!pNodeMap) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "No node map to load the feature bag into");
    bool ok = true;
    for (const auto& entry : m_entries) {
        INode* node = pNodeMap->GetNode(entry.first.c_str());
        auto* value = dynamic_cast<IValue*>(node);
        if (!value) {
            ok = false;
            const std::string message = "Feature '" + entry.first + "': " + (node ? "has no value" : "not found in the node map");
            if (pErrorList)
                pErrorList->push_back(message.c_str());
            else if (Verify)
                CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Cannot load the feature bag: " << message);
            continue;
        }
        try {
            value->FromString(entry.second.c_str(), Verify);
        } catch (const Exception& e) {
            ok = false;
            if (pErrorList)
                pErrorList->push_back(("Feature '" + entry.first + "': " + e.GetErrorMessage()).c_str());
            else if (Verify)
                throw;
        }
    }
    return ok;
}

FeatureBagHandle CFeatureBag::GetFeatureBagHandle() { return this; }

// The order of the entries counts: the same features stored in another order compare unequal.
bool CFeatureBag::operator==(const CFeatureBag& FeatureBag) const {
    return m_info == FeatureBag.m_info && m_entries == FeatureBag.m_entries;
}

std::string CFeatureBag::ToText() const {
    std::ostringstream out;
    out << kHeader << "\n";
    if (!m_info.empty()) out << kInfoPrefix << Escape(m_info) << "\n";
    for (const auto& entry : m_entries) out << entry.first << "\t" << Escape(entry.second) << "\n";
    return out.str();
}

// Parses into locals and assigns them at the end, so a malformed line throws and leaves the bag as
// it was.
void CFeatureBag::FromText(const std::string& text) {
    std::string info;
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Accepts CRLF line ends. A carriage return within a value is written escaped, so none is
        // lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.rfind(kInfoPrefix, 0) == 0) info = Unescape(line.substr(std::string(kInfoPrefix).size()));
            continue;
        }
        const size_t tab = line.find('\t');
        // A tab at position 0 would mean an empty feature name; an empty value after the tab is
        // accepted.
        if (tab == std::string::npos || tab == 0)
            CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT,
                          "Feature bag line " << number << " is not '<feature><TAB><value>': '" << line << "'");
        entries.emplace_back(line.substr(0, tab), Unescape(line.substr(tab + 1)));
    }
    m_info = info;
    m_entries = std::move(entries);
}

std::ostream& operator<<(std::ostream& os, const CFeatureBag& FeatureBag) { return os << FeatureBag.ToText(); }

// Takes everything left in the stream, so the bag has to be the last thing in it.
std::istream& operator>>(std::istream& is, CFeatureBag& FeatureBag) {
    std::ostringstream text;
    text << is.rdbuf();
    FeatureBag.FromText(text.str());
    return is;
}

// Drops whole lines that are blank or start with '#'. Since peek consumes nothing, the first data
// line is left complete for the next reader.
std::istream& EatComments(std::istream& is) {
    while (is.good()) {
        const int c = is.peek();
        if (c != '#' && c != '\n' && c != '\r') break;
        std::string skipped;
        std::getline(is, skipped);
    }
    return is;
}

}  // namespace Corvane::GenApi
