// The SDK's allocation of the list classes, and the checked element access of the autovectors.
#include <cstdlib>
#include <new>

#include "Corvane/GenApi/Container.h"
#include "core/Throw.h"

namespace Corvane::GenApi {

namespace {
// Asks malloc for at least one byte, because malloc(0) may return null and would look like a
// failure. Failure throws, since a plain operator new must not return null.
void* Allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Each operator new here is paired with a delete that calls free(). Change both together: memory
// from malloc must not reach another deallocator.
void* node_vector::operator new(std::size_t size) { return Allocate(size); }
void node_vector::operator delete(void* p) { std::free(p); }
void* value_vector::operator new(std::size_t size) { return Allocate(size); }
void value_vector::operator delete(void* p) { std::free(p); }
void* int64_autovector_t::operator new(std::size_t size) { return Allocate(size); }
void int64_autovector_t::operator delete(void* p) { std::free(p); }
void* double_autovector_t::operator new(std::size_t size) { return Allocate(size); }
void double_autovector_t::operator delete(void* p) { std::free(p); }

int64_autovector_t::int64_autovector_t() = default;
int64_autovector_t::int64_autovector_t(const int64_autovector_t& other) = default;
// Creates n elements that already exist with value 0, not just reserved room: after a size of 3,
// indexes 0 to 2 are valid and push_back() adds index 3.
int64_autovector_t::int64_autovector_t(size_t n) : m_items(n, 0) {}
int64_autovector_t& int64_autovector_t::operator=(const int64_autovector_t& other) = default;
int64_autovector_t::~int64_autovector_t() = default;
size_t int64_autovector_t::size() const { return m_items.size(); }
void int64_autovector_t::push_back(int64_t value) { m_items.push_back(value); }

const int64_t& int64_autovector_t::operator[](size_t index) const {
    // The index is unsigned, so one comparison covers both ends: a negative argument converts to a
    // huge number and is refused too. With 3 values, index 2 passes and 3 throws.
    if (index >= m_items.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "Index " << index << " is outside the list of " << m_items.size() << " values");
    return m_items[index];
}

// Assigning through the result changes the stored element. It never grows the list: writing one
// past the end throws, so use push_back() to append.
int64_t& int64_autovector_t::operator[](size_t index) {
    if (index >= m_items.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "Index " << index << " is outside the list of " << m_items.size() << " values");
    return m_items[index];
}

double_autovector_t::double_autovector_t() = default;
double_autovector_t::double_autovector_t(const double_autovector_t& other) = default;
double_autovector_t::double_autovector_t(size_t n) : m_items(n, 0.0) {}
double_autovector_t& double_autovector_t::operator=(const double_autovector_t& other) = default;
double_autovector_t::~double_autovector_t() = default;
size_t double_autovector_t::size() const { return m_items.size(); }
void double_autovector_t::push_back(double value) { m_items.push_back(value); }

const double& double_autovector_t::operator[](size_t index) const {
    // An empty list refuses every index, including 0.
    if (index >= m_items.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "Index " << index << " is outside the list of " << m_items.size() << " values");
    return m_items[index];
}

// Same bounds rule as the const form, so reading and writing accept the same indexes.
double& double_autovector_t::operator[](size_t index) {
    if (index >= m_items.size())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "Index " << index << " is outside the list of " << m_items.size() << " values");
    return m_items[index];
}

}  // namespace Corvane::GenApi
