// CSelectorSet: the selectors of a feature (selectors of selectors first), iterated over every
// combination of their values like the digits of a counter.
#include <algorithm>
#include <functional>

#include "Corvane/GenApi/Nodes.h"
#include "Corvane/GenApi/Pointer.h"
#include "core/Throw.h"

namespace Corvane::GenApi {

namespace {

// At most this many values of one integer selector are iterated.
const int64_t kMaxSelectorValues = 4096;

// Lists the texts to iterate for one selector, in a form its FromString takes. The result is never
// empty, which lets SetFirst and SetNext use element 0 without a check.
std::vector<GenICam::gcstring> SelectorValues(IValue* selector) {
    std::vector<GenICam::gcstring> values;
    if (auto* e = dynamic_cast<IEnumeration*>(selector)) {
        StringList_t symbolics;
        e->GetSymbolics(symbolics);
        for (size_t i = 0; i < symbolics.size(); ++i) values.push_back(symbolics[i]);
    } else if (auto* b = dynamic_cast<IBoolean*>(selector)) {
        (void)b;
        values.push_back("0");
        values.push_back("1");
    } else if (auto* i = dynamic_cast<IInteger*>(selector)) {
        // An explicit list of valid values, already limited to the current minimum and maximum,
        // takes precedence over counting through the range.
        const int64_autovector_t list = i->GetListOfValidValues(true);
        if (list.size() > 0) {
            for (size_t k = 0; k < list.size(); ++k) values.push_back(std::to_string(list[k]).c_str());
        } else {
            const int64_t lo = i->GetMin(), hi = i->GetMax(), inc = std::max<int64_t>(1, i->GetInc());
            // The subtraction is done unsigned because hi - lo can exceed int64_t. The quotient is
            // one less than the number of values, so 0 to 4095 with increment 1 is iterated (4096
            // values) and 0 to 4096 is not.
            if (hi >= lo && (static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo)) / static_cast<uint64_t>(inc) <
                                static_cast<uint64_t>(kMaxSelectorValues))
                for (int64_t v = lo; v <= hi; v += inc) {
                    values.push_back(std::to_string(v).c_str());
                    // Leaves before v += inc could step past hi and overflow near the largest
                    // int64_t. For 0 to 10 by 4 the values are 0, 4 and 8, and the loop stops at 8
                    // because 8 > 10 - 4.
                    if (v > hi - inc) break;
                }
        }
    }
    // Selectors of other types, and integers with too many values, contribute just their current
    // value and so stay where they are during the iteration.
    if (values.empty()) values.push_back(selector->ToString());
    return values;
}

}  // namespace

// A null base leaves the set empty; SetFirst and SetNext then return false.
CSelectorSet::CSelectorSet(IBase* pBase) {
    if (pBase) {
        Node::SetReference(pBase);
        Collect();
    }
}

CSelectorSet::~CSelectorSet() = default;

// Walks the selecting features depth first and adds a selector after its own selectors, so outer
// selectors get lower indexes than the ones they select. If A selects B and B selects the feature,
// the result is A, B. The visiting list holds the current path and stops the recursion when
// selectors refer to each other in a circle.
void CSelectorSet::Collect() {
    m_selectors.clear();
    std::vector<INode*> visiting;
    std::function<void(INode*)> collect = [&](INode* node) {
        if (std::find(visiting.begin(), visiting.end(), node) != visiting.end()) return;
        visiting.push_back(node);
        FeatureList_t selecting;
        node->GetSelectingFeatures(selecting);
        for (size_t i = 0; i < selecting.size(); ++i) {
            IValue* s = selecting[i];
            collect(s->GetNode());
            // A selector reached along several paths is kept once. One that is not both readable
            // and writable is left out, since it could not be saved and stepped, but its own
            // selectors have been collected by then.
            if (std::find(m_selectors.begin(), m_selectors.end(), s) == m_selectors.end() && IsReadable(s->GetNode()) &&
                IsWritable(s->GetNode()))
                m_selectors.push_back(s);
        }
        visiting.pop_back();
    };
    collect(Target());
    m_values.assign(m_selectors.size(), std::vector<GenICam::gcstring>());
    m_positions.assign(m_selectors.size(), 0);
    m_changed.assign(m_selectors.size(), false);
}

bool CSelectorSet::IsEmpty() { return m_selectors.empty(); }

bool CSelectorSet::SetFirst() {
    if (m_selectors.empty()) return false;
    m_saved.clear();
    // All current values are saved before the first selector is changed, because setting one may
    // alter another. Each call saves anew, so Restore goes back to the state at the latest
    // SetFirst.
    for (IValue* s : m_selectors) m_saved.push_back(s->ToString());
    for (size_t i = 0; i < m_selectors.size(); ++i) {
        // The value list is fetched after the outer selectors have been set, since it may depend
        // on them.
        m_values[i] = SelectorValues(m_selectors[i]);
        m_positions[i] = 0;
        m_selectors[i]->FromString(m_values[i][0]);
        m_changed[i] = true;
    }
    return true;
}

// Moves to the next combination, with the last selector changing fastest. It needs an earlier
// SetFirst, which fills m_saved and the value lists, and returns false without one. With Tick
// false it writes the current combination again and marks nothing as changed.
bool CSelectorSet::SetNext(bool Tick) {
    if (m_selectors.empty() || m_saved.empty()) return false;
    std::fill(m_changed.begin(), m_changed.end(), false);
    if (!Tick) {
        for (size_t i = 0; i < m_selectors.size(); ++i) m_selectors[i]->FromString(m_values[i][m_positions[i]]);
        return true;
    }
    // With A in {0, 1} and B in {0, 1, 2}, a tick at (0, 2) takes B past its end, puts it back to
    // 0 and carries to A, giving (1, 0).
    for (size_t i = m_selectors.size(); i-- > 0;) {
        m_changed[i] = true;
        if (++m_positions[i] < m_values[i].size()) {
            m_selectors[i]->FromString(m_values[i][m_positions[i]]);
            // The values of the inner selectors may depend on this one.
            for (size_t k = i + 1; k < m_selectors.size(); ++k) m_values[k] = SelectorValues(m_selectors[k]);
            return true;
        }
        m_positions[i] = 0;
        m_selectors[i]->FromString(m_values[i][0]);
    }
    // Every selector has wrapped, so the iteration is over and the selectors are back at their
    // first positions.
    return false;
}

// Puts the values back from the outermost selector inwards, so an inner one is written in the
// context it was saved in. Without an earlier SetFirst there is nothing saved and nothing happens.
void CSelectorSet::Restore() {
    for (size_t i = 0; i < m_saved.size() && i < m_selectors.size(); ++i) {
        try {
            m_selectors[i]->FromString(m_saved[i], false);
        } catch (const Exception&) {
            // A selector that cannot be put back keeps its value.
        }
    }
}

GenICam::gcstring CSelectorSet::ToString() {
    std::string text;
    for (size_t i = 0; i < m_selectors.size(); ++i) {
        if (!text.empty()) text += " ";
        text += std::string(m_selectors[i]->GetNode()->GetName().c_str()) + "=" + m_selectors[i]->ToString().c_str();
    }
    return text.c_str();
}

void CSelectorSet::GetSelectorList(FeatureList_t& SelectorList, bool Incremental) {
    SelectorList.clear();
    // The changed marks come from the last SetFirst or SetNext and include selectors that wrapped
    // to their first value, not just the one that advanced.
    for (size_t i = 0; i < m_selectors.size(); ++i)
        if (!Incremental || m_changed[i]) SelectorList.push_back(m_selectors[i]);
}

}  // namespace Corvane::GenApi
