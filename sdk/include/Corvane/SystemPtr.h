// The smart pointer to the system.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/System.h"

namespace Corvane {

class CORVANE_API SystemPtr : public BasePtr<ISystem> {
public:
    // A null pointer.
    SystemPtr() noexcept {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    SystemPtr(int nMustBeNull) : BasePtr<ISystem>(nMustBeNull) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    SystemPtr(long nMustBeNull) : BasePtr<ISystem>(nMustBeNull) {}
    // A null pointer.
    SystemPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    explicit SystemPtr(std::shared_ptr<ISystem> system) noexcept : BasePtr<ISystem>(std::move(system)) {}
#endif
};

}  // namespace Corvane
