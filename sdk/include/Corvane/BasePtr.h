// Shared smart pointer of the SDK: every handle to a system, camera, interface or image.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "Corvane/Exception.h"

namespace Corvane {

template <class T, class B = T>
class BasePtr {
public:
    BasePtr() noexcept {}
    BasePtr(const BasePtr& other) : m_ptr(other.m_ptr) {}
    BasePtr(int nMustBeNull) { RequireNull(nMustBeNull); }
    BasePtr(long nMustBeNull) { RequireNull(nMustBeNull); }
    BasePtr(std::nullptr_t) noexcept {}
    virtual ~BasePtr() {}

    virtual BasePtr& operator=(const BasePtr& other) {
        m_ptr = other.m_ptr;
        return *this;
    }
    virtual BasePtr& operator=(int nMustBeNull) {
        RequireNull(nMustBeNull);
        m_ptr.reset();
        return *this;
    }
    virtual BasePtr& operator=(long nMustBeNull) {
        RequireNull(nMustBeNull);
        m_ptr.reset();
        return *this;
    }
    virtual BasePtr& operator=(std::nullptr_t) {
        m_ptr.reset();
        return *this;
    }

    // The pointee; a null pointer is an error, never a crash.
    virtual T* operator->() const {
        T* p = get();
        if (p == nullptr)
            throw Exception(__LINE__, __FILE__, "BasePtr::operator->", "The pointer is null: it holds no object",
                            CORVANE_ERR_INVALID_HANDLE);
        return p;
    }
    virtual T* get() const {
        if constexpr (std::is_same_v<T, B>)
            return m_ptr.get();
        else
            return dynamic_cast<T*>(m_ptr.get());
    }
    virtual bool IsValid() const noexcept { return m_ptr != nullptr; }
    virtual operator bool() const noexcept { return m_ptr != nullptr; }

    virtual bool operator==(const BasePtr& rT) const { return m_ptr == rT.m_ptr; }
    virtual bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    virtual bool operator==(int nMustBeNull) const {
        RequireNull(nMustBeNull);
        return m_ptr == nullptr;
    }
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
