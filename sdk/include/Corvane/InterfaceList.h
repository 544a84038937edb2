// Lists of interfaces handed out by the system.
#pragma once

#include <vector>

#include "Corvane/InterfacePtr.h"

namespace Corvane {

class InterfaceList;

class CORVANE_API IInterfaceList {
public:
    virtual ~IInterfaceList() {}
    virtual InterfacePtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual InterfacePtr GetByIndex(unsigned int index) const = 0;
    virtual void Clear() = 0;
    virtual void Append(const InterfaceList* list) = 0;

protected:
    IInterfaceList() {}
};

class CORVANE_API InterfaceList : public IInterfaceList {
public:
    InterfaceList();
    InterfaceList(const InterfaceList& other);
    InterfaceList& operator=(const InterfaceList& other);
    ~InterfaceList() override;

    InterfacePtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    InterfacePtr GetByIndex(unsigned int index) const override;
    // Refused while a camera of a listed interface is still in use.
    void Clear() override;
    void Append(const InterfaceList* list) override;

#ifndef SWIG
    void Add(const InterfacePtr& iface);
#endif

private:
    std::vector<InterfacePtr> m_interfaces;
};

}  // namespace Corvane
