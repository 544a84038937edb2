// Node lists and value lists handed across the SDK boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Corvane/GenApi/GenApiDefs.h"

namespace Corvane {
namespace GenApi {

struct INode;
struct IValue;

// A list of pointers to nodes (not owned). Objects are made and freed by the SDK's allocator.
template <class T>
class PointerVector {
public:
    typedef T* value_type;
    typedef T** iterator;
    typedef T* const* const_iterator;

    // An empty list.
    PointerVector() {}
    // A list of uiSize null entries.
    explicit PointerVector(size_t uiSize) : m_items(uiSize, static_cast<T*>(0)) {}
    // A copy of the list (the nodes are shared).
    PointerVector(const PointerVector& other) : m_items(other.m_items) {}
    PointerVector& operator=(const PointerVector& other) {
        m_items = other.m_items;
        return *this;
    }
    // The nodes stay with their node maps.
    virtual ~PointerVector() {}

    // Number of entries.
    size_t size() const { return m_items.size(); }
    // Entries the list can hold without growing.
    size_t capacity() const { return m_items.capacity(); }
    // Largest number of entries a list can hold.
    size_t max_size() const { return m_items.max_size(); }
    // Whether the list has no entries.
    bool empty() const { return m_items.empty(); }
    // The entry at uiIndex, checked.
    // @throws GENICAM_ERR_OUT_OF_RANGE for an index at or beyond size().
    T*& at(size_t uiIndex) { return m_items.at(uiIndex); }
    // The entry at uiIndex of a constant list, checked as at() is.
    T* const& at(size_t uiIndex) const { return m_items.at(uiIndex); }
    T*& operator[](size_t uiIndex) { return m_items[uiIndex]; }
    T* const& operator[](size_t uiIndex) const { return m_items[uiIndex]; }
    // The first entry; the list must not be empty.
    T*& front() { return m_items.front(); }
    // The last entry; the list must not be empty.
    T*& back() { return m_items.back(); }
    // Adds an entry at the end.
    void push_back(T* const& val) { m_items.push_back(val); }
    // Removes the last entry.
    void pop_back() { m_items.pop_back(); }
    // Removes every entry.
    void clear() { m_items.clear(); }
    // Makes the list n copies of val.
    void assign(size_t n, T* const& val) { m_items.assign(n, val); }
    // Inserts val before position uiIndex.
    void insert(size_t uiIndex, T* const& val) { m_items.insert(m_items.begin() + uiIndex, val); }
    // Inserts val before pos.
    // @return where val now is
    iterator insert(iterator pos, T* const& val) {
        const size_t at = static_cast<size_t>(pos - data());
        m_items.insert(m_items.begin() + at, val);
        return data() + at;
    }
    // Removes the entry at uiIndex.
    void erase(size_t uiIndex) { m_items.erase(m_items.begin() + uiIndex); }
    // Removes the entry at pos.
    // @return the entry that followed it
    iterator erase(iterator pos) {
        const size_t at = static_cast<size_t>(pos - data());
        m_items.erase(m_items.begin() + at);
        return data() + at;
    }
    // Makes room for uiSize entries.
    void reserve(size_t uiSize) { m_items.reserve(uiSize); }
    // Cuts the list to uiSize entries or pads it with val.
    void resize(size_t uiSize, T* val = 0) { m_items.resize(uiSize, val); }
    // The first entry, for iterating.
    iterator begin() { return data(); }
    // Just past the last entry.
    iterator end() { return data() + m_items.size(); }
    // The first entry of a constant list, for iterating.
    const_iterator begin() const { return data(); }
    // Just past the last entry of a constant list.
    const_iterator end() const { return data() + m_items.size(); }

private:
    T** data() { return m_items.empty() ? static_cast<T**>(0) : &m_items[0]; }
    T* const* data() const { return m_items.empty() ? static_cast<T* const*>(0) : &m_items[0]; }
    std::vector<T*> m_items;
};

class CORVANE_API node_vector : public PointerVector<INode> {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // An empty node list; functions such as INode.GetChildren() fill it.
    node_vector() {}
    // A node list of uiSize null entries.
    explicit node_vector(size_t uiSize) : PointerVector<INode>(uiSize) {}
    // A copy of the list (the nodes are shared).
    node_vector(const node_vector& other) : PointerVector<INode>(other) {}
    node_vector& operator=(const node_vector& other) {
        PointerVector<INode>::operator=(other);
        return *this;
    }
    void resize(size_t uiSize) { PointerVector<INode>::resize(uiSize, 0); }
};

class CORVANE_API value_vector : public PointerVector<IValue> {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // An empty feature list; functions such as ICategory.GetFeatures() fill it.
    value_vector() {}
    // A feature list of uiSize null entries.
    explicit value_vector(size_t uiSize) : PointerVector<IValue>(uiSize) {}
    // A copy of the list (the features are shared).
    value_vector(const value_vector& other) : PointerVector<IValue>(other) {}
    value_vector& operator=(const value_vector& other) {
        PointerVector<IValue>::operator=(other);
        return *this;
    }
    void resize(size_t uiSize, IValue* val) { PointerVector<IValue>::resize(uiSize, val); }
};

typedef node_vector NodeList_t;
typedef value_vector FeatureList_t;

// A list of valid values (IInteger::GetListOfValidValues). Element access is checked: an index
// outside the list throws GENICAM_ERR_OUT_OF_RANGE.
class CORVANE_API int64_autovector_t {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // An empty list of integers.
    int64_autovector_t();
    // A copy of the list.
    int64_autovector_t(const int64_autovector_t& other);
    // A list of n zeros.
    explicit int64_autovector_t(size_t n);
    int64_autovector_t& operator=(const int64_autovector_t& other);
    // Frees the values.
    virtual ~int64_autovector_t();

    // The value at index.
    // @throws GENICAM_ERR_OUT_OF_RANGE for an index at or beyond size().
    const int64_t& operator[](size_t index) const;
    int64_t& operator[](size_t index);
    // Number of values.
    size_t size() const;
    // Adds a value at the end.
    void push_back(int64_t value);

private:
    std::vector<int64_t> m_items;
};

class CORVANE_API double_autovector_t {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // An empty list of numbers.
    double_autovector_t();
    // A copy of the list.
    double_autovector_t(const double_autovector_t& other);
    // A list of n zeros.
    explicit double_autovector_t(size_t n);
    double_autovector_t& operator=(const double_autovector_t& other);
    // Frees the values.
    virtual ~double_autovector_t();

    // The value at index.
    // @throws GENICAM_ERR_OUT_OF_RANGE for an index at or beyond size().
    const double& operator[](size_t index) const;
    double& operator[](size_t index);
    // Number of values.
    size_t size() const;
    // Adds a value at the end.
    void push_back(double value);

private:
    std::vector<double> m_items;
};

}  // namespace GenApi
}  // namespace Corvane
