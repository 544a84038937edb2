// The smart pointer to an interface.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/Interface.h"

namespace Corvane {

class CORVANE_API InterfacePtr : public BasePtr<IInterface> {
public:
    InterfacePtr() noexcept {}
    InterfacePtr(int nMustBeNull) : BasePtr<IInterface>(nMustBeNull) {}
    InterfacePtr(long nMustBeNull) : BasePtr<IInterface>(nMustBeNull) {}
    InterfacePtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    InterfacePtr(const BasePtr<IInterface>& other) : BasePtr<IInterface>(other) {}
    explicit InterfacePtr(std::shared_ptr<IInterface> iface) noexcept : BasePtr<IInterface>(std::move(iface)) {}
#endif
};

}  // namespace Corvane
