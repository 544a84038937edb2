// What Integer and Float nodes share: where the value is (ValueSource) and its bounds, increment
// and valid-value set (NumberBounds). NumberAccess says how one value type reads, writes and
// bounds itself through a reference, so the rest is written once for both.
#pragma once

#include <limits>
#include <vector>

#include "genapi/NodeImpl.h"

namespace Corvane::GenApi::impl {

template <class T>
struct NumberAccess;

template <>
struct NumberAccess<int64_t> {
    static constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    static constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kNoInc = 1;
    static int64_t Parse(const PropertyReader& props, const XmlProperty& p) { return props.Int(p); }
    static int64_t Get(const ValueRef& ref, bool ignoreCache = false) { return ref.GetInt(false, ignoreCache); }
    static void Set(const ValueRef& ref, int64_t value, bool verify) { ref.SetInt(value, verify); }
    static int64_t Min(const ValueRef& ref) { return ref.IntMin(); }
    static int64_t Max(const ValueRef& ref) { return ref.IntMax(); }
    // Any numeric node an integer points at lends it its increment.
    static bool LendsInc(const ValueRef&) { return true; }
    static int64_t Inc(const ValueRef& ref) { return ref.IntInc(); }
};

template <>
struct NumberAccess<double> {
    static constexpr double kLowest = -std::numeric_limits<double>::max();
    static constexpr double kHighest = std::numeric_limits<double>::max();
    static constexpr double kNoInc = 0;
    static double Parse(const PropertyReader& props, const XmlProperty& p) { return props.Float(p); }
    static double Get(const ValueRef& ref, bool ignoreCache = false) { return ref.GetFloat(false, ignoreCache); }
    static void Set(const ValueRef& ref, double value, bool verify) { ref.SetFloat(value, verify); }
    static double Min(const ValueRef& ref) { return ref.FloatMin(); }
    static double Max(const ValueRef& ref) { return ref.FloatMax(); }
    // Only a float node lends a float its increment.
    static bool LendsInc(const ValueRef& ref) { return ref.IsFloat(); }
    static double Inc(const ValueRef& ref) { return ref.FloatInc(); }
};

// Where a value node's value is: its own <Value>, another node (<pValue>), or a table selected
// by an index node (<pIndex> with <ValueIndexed>/<pValueIndexed> and a default).
template <class T>
struct ValueSource {
    using Access = NumberAccess<T>;
    struct Entry {
        int64_t index = 0;
        bool isRef = false;
        T value{};
        RefName name;
        ValueRef ref;
    };
    enum class Kind { Local, Ref, Indexed } kind = Kind::Local;
    T value{};
    RefName name;
    ValueRef ref;
    RefName indexName;
    ValueRef index;
    std::vector<Entry> entries;
    Entry fallback;

    // Reads the value properties; one of them is needed when required.
    void Read(PropertyReader& props, bool required);
    void Link(NodeImpl& owner);
    // The entry selected by the index; null for the other kinds.
    Entry* Selected();
    EAccessMode AccessMode();
    T Get(bool ignoreCache);
    // A value held here changes the owner; one held elsewhere is that node's change.
    void Set(NodeImpl& owner, T value, bool verify);
    bool IsCacheValid() const { return kind != Kind::Ref || ref.IsCacheValid(); }
    // The node it points at (<pValue>), whose bounds apply when the node has none of its own.
    const ValueRef* Target() const { return kind == Kind::Ref ? &ref : nullptr; }
};

// <Min>/<pMin>, <Max>/<pMax>, <Inc>/<pInc> and <ValidValueSet> of a number node. A bound comes
// from its reference, else its own value, else the node the value points at, else the type's
// widest.
template <class T>
struct NumberBounds {
    using Access = NumberAccess<T>;
    struct Bound {
        explicit Bound(T initial) : value(initial) {}
        T value;
        bool has = false;
        RefName name;
        ValueRef ref;
    };
    Bound min{Access::kLowest}, max{Access::kHighest}, inc{Access::kNoInc};
    std::vector<T> validValues;

    void Read(PropertyReader& props);
    void Link(NodeImpl& owner);
    T Min(const ValueSource<T>& source) const;
    T Max(const ValueSource<T>& source) const;
    T Inc(const ValueSource<T>& source) const;
};

}  // namespace Corvane::GenApi::impl
