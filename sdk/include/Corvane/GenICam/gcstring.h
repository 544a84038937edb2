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

    // The "no position" value that find() returns when nothing is found.
    static const size_t npos;
    // Same as npos.
    static size_t _npos();

    // An empty string.
    gcstring();
    // A copy of a zero-terminated text.
    // @param pc  The text; null gives an empty string.
    gcstring(const char* pc);
    // A copy of n bytes.
    // @param pc  The bytes.
    // @param n  Their number.
    gcstring(const char* pc, size_t n);
    // count copies of ch.
    gcstring(size_t count, char ch);
    // A copy.
    gcstring(const gcstring& str);
    // Takes the text of str, which is left valid but unspecified.
    // @param str  the string moved from
    gcstring(gcstring&& str) noexcept;
    // Frees the text.
    virtual ~gcstring();

    gcstring& operator=(const gcstring& str);
    gcstring& operator=(gcstring&& str) noexcept;
    gcstring& operator=(const char* pc);

    // Adds str at the end.
    // @return This string.
    gcstring& append(const gcstring& str);
    // Adds count copies of ch at the end.
    gcstring& append(size_t count, char ch);
    // Replaces the text by str.
    gcstring& assign(const gcstring& str);
    // Replaces the text by count copies of ch.
    // @return This string.
    gcstring& assign(size_t count, char ch);
    // Replaces the text by a zero-terminated text; null gives an empty string.
    // @return This string.
    gcstring& assign(const char* pc);
    // Replaces the text by n bytes from pc; null gives an empty string.
    // @return This string.
    gcstring& assign(const char* pc, size_t n);
    // Byte-wise comparison: negative, 0 or positive.
    int compare(const gcstring& str) const;
    // The text, zero-terminated; valid until the string changes.
    const char* c_str() const;
    // Whether the string holds no bytes.
    bool empty() const;
    // Position of the first ch at or after offset, or npos.
    size_t find(char ch, size_t offset = 0) const;
    // Position of the first occurrence of str at or after offset, or npos.
    size_t find(const gcstring& str, size_t offset = 0) const;
    // Position of the first occurrence of the first count bytes of str at or after offset, or npos.
    size_t find(const gcstring& str, size_t offset, size_t count) const;
    // Position of the first occurrence of a zero-terminated text at or after offset; npos when
    // there is none or pc is null.
    size_t find(const char* pc, size_t offset = 0) const;
    // Position of the first occurrence of the first count bytes of pc at or after offset; npos
    // when there is none or pc is null.
    size_t find(const char* pc, size_t offset, size_t count) const;
    // Position of the first byte at or after offset that occurs in str, or npos.
    size_t find_first_of(const gcstring& str, size_t offset = 0) const;
    // Position of the first byte at or after offset that does not occur in str, or npos.
    size_t find_first_not_of(const gcstring& str, size_t offset = 0) const;
    // Number of bytes.
    size_t length() const;
    // Number of bytes.
    size_t size() const;
    // Largest number of bytes a string can hold.
    size_t max_size() const;
    // Cuts the string to n bytes or pads it with zero bytes.
    void resize(size_t n);
    // The count bytes from offset on (fewer at the end).
    // @throws CORVANE_ERR_INVALID_PARAMETER for an offset beyond the end.
    gcstring substr(size_t offset = 0, size_t count = npos) const;
    // Exchanges the texts of two strings.
    void swap(gcstring& str);

    gcstring& operator+=(const gcstring& str);
    gcstring& operator+=(const char* pc);
    gcstring& operator+=(char ch);
    // Whether both hold the same bytes.
    bool operator==(const gcstring& str) const;
    bool operator==(const char* pc) const;
    bool operator!=(const gcstring& str) const;
    bool operator!=(const char* pc) const;
    // Byte-wise order.
    bool operator<(const gcstring& str) const;
    // Byte-wise order.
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

    // An empty list.
    gcstring_vector() = default;
    // Number of strings.
    size_t size() const { return m_items.size(); }
    // Whether the list has no strings.
    bool empty() const { return m_items.empty(); }
    // Removes every string.
    void clear() { m_items.clear(); }
    // Adds a copy of s at the end.
    void push_back(const gcstring& s) { m_items.push_back(s); }
    // The string at position i.
    // @throws CORVANE_ERR_INVALID_INDEX for a position at or beyond size().
    const gcstring& at(size_t i) const;
    const gcstring& operator[](size_t i) const { return m_items[i]; }

private:
    std::vector<gcstring> m_items;
};

}  // namespace GenICam
}  // namespace Corvane
