/*
 * Keeps interface handles in order, for access by position and for merging lists. Reading past the
 * end throws, and so does clearing the list while the program still holds a camera of one of its
 * interfaces. Append skips handles that are already listed; Add does not look.
 */
#include "Corvane/InterfaceList.h"

#include <algorithm>

#include "core/Throw.h"

namespace Corvane {

InterfaceList::InterfaceList() = default;
InterfaceList::InterfaceList(const InterfaceList& other) = default;
InterfaceList& InterfaceList::operator=(const InterfaceList& other) = default;
InterfaceList::~InterfaceList() = default;

InterfacePtr InterfaceList::operator[](unsigned int index) { return GetByIndex(index); }
unsigned int InterfaceList::GetSize() const { return static_cast<unsigned int>(m_interfaces.size()); }

InterfacePtr InterfaceList::GetByIndex(unsigned int index) const {
    // The index is unsigned, so one comparison covers every bad value; an empty list refuses index
    // 0 too.
    if (index >= m_interfaces.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX,
                      "Interface index " << index << " is out of range; the list holds " << m_interfaces.size());
    return m_interfaces[index];
}

void InterfaceList::Clear() {
    // All entries are checked before the first is dropped, so a refused Clear leaves the list
    // whole.
    for (const auto& iface : m_interfaces)
        if (iface->IsInUse())
            CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE,
                          "Cannot clear the interface list: a camera of one of its interfaces is still in use; "
                          "clear every CameraList and drop every CameraPtr first");
    m_interfaces.clear();
}

void InterfaceList::Append(const InterfaceList* list) {
    if (!list) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Append needs a list, not a null pointer");
    // Iterate over a copy so that appending a list to itself is safe; an interface is listed once.
    std::vector<InterfacePtr> added = list->m_interfaces;
    for (auto& iface : added) {
        const bool present = std::any_of(m_interfaces.begin(), m_interfaces.end(),
                                         [&](const InterfacePtr& i) { return i == iface; });
        if (!present) m_interfaces.push_back(iface);
    }
}

void InterfaceList::Add(const InterfacePtr& iface) { m_interfaces.push_back(iface); }

}  // namespace Corvane
