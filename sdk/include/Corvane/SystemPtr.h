// The smart pointer to the system.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/System.h"

namespace Corvane {

class CORVANE_API SystemPtr : public BasePtr<ISystem> {
public:
    SystemPtr() noexcept {}
    SystemPtr(int nMustBeNull) : BasePtr<ISystem>(nMustBeNull) {}
    SystemPtr(long nMustBeNull) : BasePtr<ISystem>(nMustBeNull) {}
    SystemPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    explicit SystemPtr(std::shared_ptr<ISystem> system) noexcept : BasePtr<ISystem>(std::move(system)) {}
#endif
};

}  // namespace Corvane
