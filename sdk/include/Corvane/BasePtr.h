// Shared smart pointer of the SDK: every handle to a system, camera, interface or image.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "Corvane/Exception.h"
#include "Corvane/Export.h"

namespace Corvane {

template <class T, class B = T>
class CORVANE_API BasePtr {
public:
    // A null pointer.
    BasePtr() noexcept {}
    // A second pointer to the same object; the object lives while any pointer to it does.
    BasePtr(const BasePtr& other) : m_ptr(other.m_ptr) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    BasePtr(int nMustBeNull) { RequireNull(nMustBeNull); }
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    BasePtr(long nMustBeNull) { RequireNull(nMustBeNull); }
    // A null pointer.
    BasePtr(std::nullptr_t) noexcept {}
    // Drops this pointer's share of the object.
    virtual ~BasePtr() {}

    // Points to other's object instead.
    virtual BasePtr& operator=(const BasePtr& other) {
        m_ptr = other.m_ptr;
        return *this;
    }
    // Makes the pointer null; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    virtual BasePtr& operator=(int nMustBeNull) {
        RequireNull(nMustBeNull);
        m_ptr.reset();
        return *this;
    }
    // Makes the pointer null; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    virtual BasePtr& operator=(long nMustBeNull) {
        RequireNull(nMustBeNull);
        m_ptr.reset();
        return *this;
    }
    // Makes the pointer null.
    virtual BasePtr& operator=(std::nullptr_t) {
        m_ptr.reset();
        return *this;
    }

    // The pointee; a null pointer is an error, never a crash.
    // @throws CORVANE_ERR_INVALID_HANDLE when the pointer is null.
    virtual T* operator->() const {
        T* p = get();
        if (p == nullptr)
            throw Exception(__LINE__, __FILE__, "BasePtr::operator->", "The pointer is null: it holds no object",
                            CORVANE_ERR_INVALID_HANDLE);
        return p;
    }
    // The object, or null when the pointer is null (or holds an object of another class).
    virtual T* get() const {
        if constexpr (std::is_same_v<T, B>)
            return m_ptr.get();
        else
            return dynamic_cast<T*>(m_ptr.get());
    }
    // Whether the pointer holds an object.
    virtual bool IsValid() const noexcept { return m_ptr != nullptr; }
    // Same as IsValid().
    virtual operator bool() const noexcept { return m_ptr != nullptr; }

    // Whether both pointers hold the same object.
    virtual bool operator==(const BasePtr& rT) const { return m_ptr == rT.m_ptr; }
    // Whether the pointer is null.
    virtual bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    // Whether the pointer is null; only 0 may be compared.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    virtual bool operator==(int nMustBeNull) const {
        RequireNull(nMustBeNull);
        return m_ptr == nullptr;
    }
    // Whether the pointer is null; only 0 may be compared.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    virtual bool operator==(long nMustBeNull) const {
        RequireNull(nMustBeNull);
        return m_ptr == nullptr;
    }

#ifndef SWIG
    // Used by the SDK itself to hand out a share of an object it manages.
    explicit BasePtr(std::shared_ptr<B> object) noexcept : m_ptr(std::move(object)) {}
    const std::shared_ptr<B>& Shared() const noexcept { return m_ptr; }
#endif

protected:
    static void RequireNull(long value) {
        if (value != 0)
            throw Exception(__LINE__, __FILE__, "BasePtr", "Only 0 may be assigned to or compared with a pointer",
                            CORVANE_ERR_INVALID_PARAMETER);
    }

    std::shared_ptr<B> m_ptr;
};

}  // namespace Corvane
