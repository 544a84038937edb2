// Lists of interfaces handed out by the system.
#pragma once

#include <vector>

#include "Corvane/InterfacePtr.h"

namespace Corvane {

class InterfaceList;

class CORVANE_API IInterfaceList {
public:
    // Drops the list's references; interfaces held elsewhere stay.
    virtual ~IInterfaceList() {}
    // The interface at index (Python: list[index]).
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual InterfacePtr operator[](unsigned int index) = 0;
    // Number of interfaces in the list.
    virtual unsigned int GetSize() const = 0;
    // The interface at index, from 0 to GetSize() - 1.
    // @param index  Position in the list.
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual InterfacePtr GetByIndex(unsigned int index) const = 0;
    // Empties the list, dropping its references to the interfaces.
    virtual void Clear() = 0;
    // Adds the interfaces of another list that this one lacks.
    // @param list  The interfaces to add.
    virtual void Append(const InterfaceList* list) = 0;

protected:
    // An empty list.
    IInterfaceList() {}
};

class CORVANE_API InterfaceList : public IInterfaceList {
public:
    // An empty list.
    InterfaceList();
    // A second list of the same interfaces.
    InterfaceList(const InterfaceList& other);
    // Makes this list hold the interfaces of other.
    InterfaceList& operator=(const InterfaceList& other);
    // Drops the list's references to its interfaces.
    ~InterfaceList() override;

    InterfacePtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    InterfacePtr GetByIndex(unsigned int index) const override;
    // Empties the list.
    // @throws CORVANE_ERR_RESOURCE_IN_USE while a camera of a listed interface is still in use.
    void Clear() override;
    void Append(const InterfaceList* list) override;

#ifndef SWIG
    // Adds one interface at the end.
    // @param iface  The interface.
    void Add(const InterfacePtr& iface);
#endif

private:
    std::vector<InterfacePtr> m_interfaces;
};

}  // namespace Corvane
