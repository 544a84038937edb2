// The smart pointer to an interface.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/Interface.h"

namespace Corvane {

class CORVANE_API InterfacePtr : public BasePtr<IInterface> {
public:
    // A null pointer.
    InterfacePtr() noexcept {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    InterfacePtr(int nMustBeNull) : BasePtr<IInterface>(nMustBeNull) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    InterfacePtr(long nMustBeNull) : BasePtr<IInterface>(nMustBeNull) {}
    // A null pointer.
    InterfacePtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    InterfacePtr(const BasePtr<IInterface>& other) : BasePtr<IInterface>(other) {}
    explicit InterfacePtr(std::shared_ptr<IInterface> iface) noexcept : BasePtr<IInterface>(std::move(iface)) {}
#endif
};

}  // namespace Corvane
