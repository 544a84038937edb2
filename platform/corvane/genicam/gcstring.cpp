/*
 * Wraps a std::string, m_text, as the SDK's string type and gives it rules of its own for null
 * pointers and ranges. A null character pointer builds, assigns or compares as an empty text, adds
 * nothing when appended, and is never found by a search. Ranges checked here raise SDK errors
 * instead of standard ones. Heap objects of gcstring and gcstring_vector come from malloc through
 * Allocate and go back through free, so their operators new and delete must be changed together.
 */
#include "Corvane/GenICam/gcstring.h"

#include <cstdlib>
#include <new>

#include "core/Throw.h"

namespace Corvane::GenICam {

namespace {
// malloc may return null for a size of 0, which would look like a failure, so at least one byte is
// requested. Like a standard operator new, it throws rather than return null.
void* Allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* gcstring::operator new(std::size_t size) { return Allocate(size); }
void gcstring::operator delete(void* p) { std::free(p); }
void* gcstring::operator new[](std::size_t size) { return Allocate(size); }
void gcstring::operator delete[](void* p) { std::free(p); }

const size_t gcstring::npos = static_cast<size_t>(-1);
size_t gcstring::_npos() { return npos; }

gcstring::gcstring() = default;
// Building a std::string from a null pointer is undefined, hence the empty text instead.
gcstring::gcstring(const char* pc) : m_text(pc ? pc : "") {}
// Takes exactly n bytes, zero bytes included, so the caller must have n readable bytes at pc. A
// null pc gives an empty text whatever n is.
gcstring::gcstring(const char* pc, size_t n) {
    if (pc) m_text.assign(pc, n);
}
gcstring::gcstring(size_t count, char ch) : m_text(count, ch) {}
gcstring::gcstring(const gcstring& str) = default;
gcstring::gcstring(gcstring&& str) noexcept = default;
gcstring::~gcstring() = default;

gcstring& gcstring::operator=(const gcstring& str) = default;
gcstring& gcstring::operator=(gcstring&& str) noexcept = default;
gcstring& gcstring::operator=(const char* pc) { return assign(pc); }

gcstring& gcstring::append(const gcstring& str) {
    m_text += str.m_text;
    return *this;
}
gcstring& gcstring::append(size_t count, char ch) {
    m_text.append(count, ch);
    return *this;
}
gcstring& gcstring::assign(const gcstring& str) {
    m_text = str.m_text;
    return *this;
}
gcstring& gcstring::assign(size_t count, char ch) {
    m_text.assign(count, ch);
    return *this;
}
gcstring& gcstring::assign(const char* pc) {
    m_text.assign(pc ? pc : "");
    return *this;
}
// Takes n bytes without looking for a terminator; a null pc clears the text.
gcstring& gcstring::assign(const char* pc, size_t n) {
    if (pc)
        m_text.assign(pc, n);
    else
        m_text.clear();
    return *this;
}

int gcstring::compare(const gcstring& str) const { return m_text.compare(str.m_text); }
const char* gcstring::c_str() const { return m_text.c_str(); }
bool gcstring::empty() const { return m_text.empty(); }
size_t gcstring::find(char ch, size_t offset) const { return m_text.find(ch, offset); }
size_t gcstring::find(const gcstring& str, size_t offset) const { return m_text.find(str.m_text, offset); }
// This std::string search reads count bytes from the raw pointer, so count is cut to the length of
// str. Searching for "ab" with a count of 10 compares 2 bytes and doesn't read past the end.
size_t gcstring::find(const gcstring& str, size_t offset, size_t count) const {
    return m_text.find(str.m_text.c_str(), offset, std::min(count, str.m_text.size()));
}
// Null is never found, whereas an empty text is found at any offset within the string.
size_t gcstring::find(const char* pc, size_t offset) const { return pc ? m_text.find(pc, offset) : npos; }
size_t gcstring::find(const char* pc, size_t offset, size_t count) const {
    if (!pc) return npos;
    // Cut to the length of pc for the same reason as in the overload above.
    return m_text.find(pc, offset, std::min(count, std::char_traits<char>::length(pc)));
}
size_t gcstring::find_first_of(const gcstring& str, size_t offset) const {
    return m_text.find_first_of(str.m_text, offset);
}
size_t gcstring::find_first_not_of(const gcstring& str, size_t offset) const {
    return m_text.find_first_not_of(str.m_text, offset);
}
size_t gcstring::length() const { return m_text.length(); }
size_t gcstring::size() const { return m_text.size(); }
size_t gcstring::max_size() const { return m_text.max_size(); }
void gcstring::resize(size_t n) {
    // Checked first so that the caller gets an SDK error and not the std::length_error of
    // std::string. Growing the text fills it with zero bytes.
    if (n > m_text.max_size()) CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "gcstring cannot hold " << n << " bytes");
    m_text.resize(n);
}
gcstring gcstring::substr(size_t offset, size_t count) const {
    // An offset equal to the length is allowed and gives an empty text; only one beyond it is
    // refused. A count reaching past the end is cut to what is left.
    if (offset > m_text.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE,
                      "substr offset " << offset << " is beyond the string's length " << m_text.size());
    std::string part = m_text.substr(offset, count);
    // Passing the length keeps zero bytes inside the part, which the constructor from a plain
    // pointer would stop at.
    return gcstring(part.data(), part.size());
}
void gcstring::swap(gcstring& str) { m_text.swap(str.m_text); }

gcstring& gcstring::operator+=(const gcstring& str) { return append(str); }
gcstring& gcstring::operator+=(const char* pc) {
    if (pc) m_text += pc;
    return *this;
}
gcstring& gcstring::operator+=(char ch) {
    m_text += ch;
    return *this;
}
bool gcstring::operator==(const gcstring& str) const { return m_text == str.m_text; }
// A null pointer equals an empty string, in line with the constructor.
bool gcstring::operator==(const char* pc) const { return m_text == (pc ? pc : ""); }
bool gcstring::operator!=(const gcstring& str) const { return !(*this == str); }
bool gcstring::operator!=(const char* pc) const { return !(*this == pc); }
bool gcstring::operator<(const gcstring& str) const { return m_text < str.m_text; }
bool gcstring::operator>(const gcstring& str) const { return m_text > str.m_text; }
// The index is not checked, unlike in gcstring_vector::at, so i must be below size().
char& gcstring::operator[](size_t i) { return m_text[i]; }
const char& gcstring::operator[](size_t i) const { return m_text[i]; }
// The pointer refers to the string's own memory: it ends with the string and may end with the next
// change to it.
gcstring::operator const char*() const { return m_text.c_str(); }

gcstring operator+(const gcstring& a, const gcstring& b) {
    gcstring r(a);
    r += b;
    return r;
}
gcstring operator+(const gcstring& a, const char* b) {
    gcstring r(a);
    r += b;
    return r;
}

void* gcstring_vector::operator new(std::size_t size) { return Allocate(size); }
void gcstring_vector::operator delete(void* p) { std::free(p); }
// Checks the index, so an empty list refuses any i, and throws an SDK error naming both the index
// and the size.
const gcstring& gcstring_vector::at(size_t i) const {
    if (i >= m_items.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "index " << i << " is beyond the list's size " << m_items.size());
    return m_items[i];
}

}  // namespace Corvane::GenICam
