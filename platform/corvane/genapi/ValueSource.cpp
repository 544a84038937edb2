/*
 * Finds, reads and writes the number behind an Integer or Float node, and works out its limits.
 * Read takes the XML properties and keeps references as names; Link then resolves the names and
 * registers the dependencies, so it must run before a referenced value or bound is used. After
 * that, Get, Set and AccessMode all branch on the kind that Read chose, and for a table they go
 * through Selected, which reads the index node on each call. NumberBounds takes the ValueSource as
 * an argument so that it can fall back on the limits of the node the value points at.
 */
#include "genapi/ValueSource.h"

#include <algorithm>
#include <string>

#include "core/Text.h"

namespace Corvane::GenApi::impl {

namespace {
// The items of a <ValidValueSet> ("1;2;3", commas allowed), each as a property of its own so
// that it converts and reports errors like any other value.
std::vector<XmlProperty> SplitValueList(const XmlProperty& list) {
    // Works on a copy in which commas become semicolons, so one separator is enough below. "1,
    // 2;;3" gives the items 1, 2 and 3: blanks are trimmed and empty items dropped.
    std::string text = list.text;
    std::replace(text.begin(), text.end(), ',', ';');
    std::vector<XmlProperty> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        // Copies the whole property, not just its text, so that the item keeps the line of the
        // list for error messages.
        XmlProperty item = list;
        item.text = Corvane::detail::Trimmed(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start), " \t");
        if (!item.text.empty()) items.push_back(std::move(item));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return items;
}
}  // namespace

// --- ValueSource ---------------------------------------------------------------------------------

template <class T>
void ValueSource<T>::Read(PropertyReader& props, bool required) {
    const XmlProperty* v = props.Take("Value");
    const XmlProperty* pv = props.Take("pValue");
    const XmlProperty* pIndex = props.Take("pIndex");
    const auto indexed = props.TakeAll("ValueIndexed");
    const auto pIndexed = props.TakeAll("pValueIndexed");
    const XmlProperty* def = props.Take("ValueDefault");
    const XmlProperty* pdef = props.Take("pValueDefault");
    // Each comparison counts as 0 or 1, so a sum above 1 means that at least two sources were
    // given.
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
            // The Index attribute is put into a copy of the property as its text, because
            // props.Int converts a property's text. The copy keeps the line number, and the
            // entry's own value is still parsed from the original.
            XmlProperty indexProp = *p;
            indexProp.text = p->Attribute("Index");
            e.index = props.Int(indexProp);
            e.value = Access::Parse(props, *p);
            entries.push_back(e);
        }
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
        if (!def && !pdef) props.Fail(pIndex->line, "a <pIndex> needs a <ValueDefault> or <pValueDefault>");
        if (def) fallback.value = Access::Parse(props, *def);
        if (pdef) {
            fallback.isRef = true;
            fallback.name = props.Ref(*pdef);
        }
    } else if (pv) {
        kind = Kind::Ref;
        name = props.Ref(*pv);
    } else if (v) {
        kind = Kind::Local;
        value = Access::Parse(props, *v);
    } else if (required) {
        // When no value is required and none is given, the kind stays Local and the value stays
        // zero.
        props.Fail(0, "needs a <Value>, <pValue> or <pIndex>");
    }
}

template <class T>
void ValueSource<T>::Link(NodeImpl& owner) {
    if (kind == Kind::Ref) {
        ref = owner.ResolveValue(name);
        owner.DependOn(ref.Node());
        // The owner both depends on the target, whose value it shows, and writes to it, because
        // Set passes a new value on. The index node further down gets DependOn only: Set reads it
        // but never writes it.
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
        // Links every entry and not just the selected one, because the index can change later and
        // select any of them.
        for (Entry& e : entries) linkEntry(e);
        linkEntry(fallback);
    }
}

template <class T>
typename ValueSource<T>::Entry* ValueSource<T>::Selected() {
    if (kind != Kind::Indexed) return nullptr;
    // The first entry with a matching index wins, so a later duplicate is never reached. With
    // entries 1 and 2, an index of 7 gives the fallback. The result is null only for the other
    // kinds, which is why the Indexed branches below use it unchecked.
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
            // Must come before Selected, which reads the index: without a readable index there is
            // no telling which entry applies.
            if (!IsReadable(index.AccessMode())) return NA;
            Entry* e = Selected();
            return e->isRef ? e->ref.AccessMode() : RW;
        }
    }
    return NA;
}

template <class T>
T ValueSource<T>::Get(bool ignoreCache) {
    switch (kind) {
        case Kind::Local: return value;
        case Kind::Ref: return Access::Get(ref, ignoreCache);
        case Kind::Indexed: {
            Entry* e = Selected();
            return e->isRef ? Access::Get(e->ref, ignoreCache) : e->value;
        }
    }
    return T{};
}

template <class T>
void ValueSource<T>::Set(NodeImpl& owner, T newValue, bool verify) {
    switch (kind) {
        case Kind::Local:
            value = newValue;
            owner.Changed();
            return;
        case Kind::Ref: Access::Set(ref, newValue, verify); return;
        case Kind::Indexed: {
            // Writes to the selected entry alone. If the index matches none, the fallback is
            // overwritten, and the new value then serves every other unmatched index too. The
            // value is not compared with any bounds here.
            Entry* e = Selected();
            if (e->isRef) {
                Access::Set(e->ref, newValue, verify);
            } else {
                e->value = newValue;
                owner.Changed();
            }
            return;
        }
    }
}

// --- NumberBounds --------------------------------------------------------------------------------

template <class T>
void NumberBounds<T>::Read(PropertyReader& props) {
    auto bound = [&](const char* name, const char* pname, Bound& b) {
        const XmlProperty* v = props.Take(name);
        const XmlProperty* pv = props.Take(pname);
        if (v && pv) props.Fail(pv->line, std::string("<") + name + "> and <" + pname + "> are exclusive");
        if (v) {
            b.value = Access::Parse(props, *v);
            b.has = true;
        }
        if (pv) b.name = props.Ref(*pv);
    };
    bound("Min", "pMin", min);
    bound("Max", "pMax", max);
    bound("Inc", "pInc", inc);
    // Written as a negation so that a NaN is refused along with zero and negative numbers. Only an
    // <Inc> given as a number is checked; what a <pInc> yields is not known until it is read.
    if (inc.has && !(inc.value > 0)) props.Fail(0, "<Inc> must be positive");
    props.Take("IncMode");
    if (auto p = props.Take("ValidValueSet"))
        for (const XmlProperty& item : SplitValueList(*p)) validValues.push_back(Access::Parse(props, item));
    // Compares literal bounds only, since referenced ones can change while the program runs.
    if (min.has && max.has && min.value > max.value) props.Fail(0, "<Min> is greater than <Max>");
}

template <class T>
void NumberBounds<T>::Link(NodeImpl& owner) {
    for (Bound* b : {&min, &max, &inc}) {
        if (b->name.Empty()) continue;
        b->ref = owner.ResolveValue(b->name);
        // Bounds are only read, so there is a dependency but no Writes.
        owner.DependOn(b->ref.Node());
    }
}

template <class T>
T NumberBounds<T>::Min(const ValueSource<T>& source) const {
    // A referenced bound is fetched anew on each call, so it follows its node. Target is null for
    // local and indexed sources, which therefore end at kLowest when they have no minimum of their
    // own.
    if (min.ref) return Access::Get(min.ref);
    if (min.has) return min.value;
    if (const ValueRef* target = source.Target()) return Access::Min(*target);
    return Access::kLowest;
}

template <class T>
T NumberBounds<T>::Max(const ValueSource<T>& source) const {
    if (max.ref) return Access::Get(max.ref);
    if (max.has) return max.value;
    if (const ValueRef* target = source.Target()) return Access::Max(*target);
    return Access::kHighest;
}

template <class T>
T NumberBounds<T>::Inc(const ValueSource<T>& source) const {
    if (inc.ref) return Access::Get(inc.ref);
    if (inc.has) return inc.value;
    const ValueRef* target = source.Target();
    // A float pointing at an integer node does not take over its step and ends with kNoInc, which
    // is 0. An integer takes the step of whatever numeric node it points at.
    if (target && Access::LendsInc(*target)) return Access::Inc(*target);
    return Access::kNoInc;
}

// The member definitions are in this file and not in the header, so other files can link only
// against the types instantiated here. A further number type needs its own lines, as well as a
// NumberAccess.
template struct ValueSource<int64_t>;
template struct ValueSource<double>;
template struct NumberBounds<int64_t>;
template struct NumberBounds<double>;

}  // namespace Corvane::GenApi::impl
