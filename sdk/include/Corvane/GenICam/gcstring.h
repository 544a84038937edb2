// The SDK's string: a byte string, UTF-8 when it holds text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {
namespace GenICam {

class CORVANE_API gcstring {
public:
    // Objects of this class are made and freed by the SDK's own allocator, so that a
    // string crossing a library boundary is always freed by the heap that made it.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    static void* operator new[](std::size_t size);
    static void operator delete[](void* p);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    static const size_t npos;
    static size_t _npos();

    gcstring();
    gcstring(const char* pc);
    gcstring(const char* pc, size_t n);
    gcstring(size_t count, char ch);
    gcstring(const gcstring& str);
    gcstring(gcstring&& str) noexcept;
    virtual ~gcstring();

    gcstring& operator=(const gcstring& str);
    gcstring& operator=(gcstring&& str) noexcept;
    gcstring& operator=(const char* pc);

    gcstring& append(const gcstring& str);
    gcstring& append(size_t count, char ch);
    gcstring& assign(const gcstring& str);
    gcstring& assign(size_t count, char ch);
    gcstring& assign(const char* pc);
    gcstring& assign(const char* pc, size_t n);
    int compare(const gcstring& str) const;
    const char* c_str() const;
    bool empty() const;
    size_t find(char ch, size_t offset = 0) const;
    size_t find(const gcstring& str, size_t offset = 0) const;
    size_t find(const gcstring& str, size_t offset, size_t count) const;
    size_t find(const char* pc, size_t offset = 0) const;
    size_t find(const char* pc, size_t offset, size_t count) const;
    size_t find_first_of(const gcstring& str, size_t offset = 0) const;
    size_t find_first_not_of(const gcstring& str, size_t offset = 0) const;
    size_t length() const;
    size_t size() const;
    size_t max_size() const;
    void resize(size_t n);
    gcstring substr(size_t offset = 0, size_t count = npos) const;
    void swap(gcstring& str);

    gcstring& operator+=(const gcstring& str);
    gcstring& operator+=(const char* pc);
    gcstring& operator+=(char ch);
    bool operator==(const gcstring& str) const;
    bool operator==(const char* pc) const;
    bool operator!=(const gcstring& str) const;
    bool operator!=(const char* pc) const;
    bool operator<(const gcstring& str) const;
    bool operator>(const gcstring& str) const;
    char& operator[](size_t i);
    const char& operator[](size_t i) const;
    operator const char*() const;

    // Platform-side convenience; not part of the binding's contract.
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

CORVANE_API gcstring operator+(const gcstring& a, const gcstring& b);
CORVANE_API gcstring operator+(const gcstring& a, const char* b);

// A list of strings filled by the SDK (tokenising, file listing).
class CORVANE_API gcstring_vector {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    gcstring_vector() = default;
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void push_back(const gcstring& s) { m_items.push_back(s); }
    const gcstring& at(size_t i) const;
    const gcstring& operator[](size_t i) const { return m_items[i]; }

private:
    std::vector<gcstring> m_items;
};

}  // namespace GenICam
}  // namespace Corvane
