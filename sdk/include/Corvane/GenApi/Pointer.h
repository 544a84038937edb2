// The typed node smart pointers (CIntegerPtr, CEnumerationPtr, ...) and the access-mode tests.
// A pointer does not own its node: it is a typed, nullable view of a node that lives in a node
// map. Built from a node of another type it is empty; using an empty pointer throws
// GENICAM_ERR_LOGICAL.
#pragma once

#include <cstddef>
#include <string>

#include "Corvane/Exception.h"
#include "Corvane/GenApi/IBoolean.h"
#include "Corvane/GenApi/ICategory.h"
#include "Corvane/GenApi/ICommand.h"
#include "Corvane/GenApi/IDeviceInfo.h"
#include "Corvane/GenApi/IEnumEntry.h"
#include "Corvane/GenApi/IEnumeration.h"
#include "Corvane/GenApi/IFloat.h"
#include "Corvane/GenApi/IInteger.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenApi/INodeMapDyn.h"
#include "Corvane/GenApi/IPort.h"
#include "Corvane/GenApi/IRegister.h"
#include "Corvane/GenApi/IString.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

// The full type names used in the messages of the smart pointers.
inline const char* GenApiTypeName(const IBase*) { return "struct Corvane::GenApi::IBase"; }
// The full type name of INode.
inline const char* GenApiTypeName(const INode*) { return "struct Corvane::GenApi::INode"; }
// The full type name of IValue.
inline const char* GenApiTypeName(const IValue*) { return "struct Corvane::GenApi::IValue"; }
// The full type name of ICategory.
inline const char* GenApiTypeName(const ICategory*) { return "struct Corvane::GenApi::ICategory"; }
// The full type name of IBoolean.
inline const char* GenApiTypeName(const IBoolean*) { return "struct Corvane::GenApi::IBoolean"; }
// The full type name of IInteger.
inline const char* GenApiTypeName(const IInteger*) { return "struct Corvane::GenApi::IInteger"; }
// The full type name of IString.
inline const char* GenApiTypeName(const IString*) { return "struct Corvane::GenApi::IString"; }
// The full type name of IRegister.
inline const char* GenApiTypeName(const IRegister*) { return "struct Corvane::GenApi::IRegister"; }
// The full type name of IEnumeration.
inline const char* GenApiTypeName(const IEnumeration*) { return "struct Corvane::GenApi::IEnumeration"; }
// The full type name of IEnumEntry.
inline const char* GenApiTypeName(const IEnumEntry*) { return "struct Corvane::GenApi::IEnumEntry"; }
// The full type name of ICommand.
inline const char* GenApiTypeName(const ICommand*) { return "struct Corvane::GenApi::ICommand"; }
// The full type name of ISelector.
inline const char* GenApiTypeName(const ISelector*) { return "struct Corvane::GenApi::ISelector"; }
// The full type name of IFloat.
inline const char* GenApiTypeName(const IFloat*) { return "struct Corvane::GenApi::IFloat"; }
// The full type name of IPort.
inline const char* GenApiTypeName(const IPort*) { return "struct Corvane::GenApi::IPort"; }
// The full type name of INodeMap.
inline const char* GenApiTypeName(const INodeMap*) { return "struct Corvane::GenApi::INodeMap"; }
// The full type name of INodeMapDyn.
inline const char* GenApiTypeName(const INodeMapDyn*) { return "struct Corvane::GenApi::INodeMapDyn"; }
// The full type name of IDeviceInfo.
inline const char* GenApiTypeName(const IDeviceInfo*) { return "struct Corvane::GenApi::IDeviceInfo"; }

// Throws the logical error of a smart-pointer operator.
inline void ThrowPointerError(int line, const char* typeName, const char* baseName, const char* op,
                              const char* message) {
    const std::string function =
        std::string("Corvane::GenApi::CPointer<") + typeName + "," + baseName + ">::" + op;
    throw Corvane::Exception(line, "corvgenapi\\Pointer", function.c_str(), message, GENICAM_ERR_LOGICAL);
}

template <class T, class B = IBase>
class CORVANE_API CPointer {
public:
    // An empty pointer.
    CPointer() : m_pT(0) {}
    // A typed view of the node pB; empty when pB is null or a node of another type.
    // @param pB  The node (from INodeMap.GetNode()).
    CPointer(B* pB) : m_pT(dynamic_cast<T*>(pB)) {}
    // Another view of the same node.
    CPointer(const CPointer& other) : m_pT(other.m_pT) {}
    // The node stays in its node map.
    virtual ~CPointer() {}

    // Views the node other views.
    CPointer& operator=(const CPointer& other) {
        m_pT = other.m_pT;
        return *this;
    }
    // Views the node pB (empty for a node of another type).
    void operator=(B* pB) { m_pT = dynamic_cast<T*>(pB); }

    // The node.
    // @throws GENICAM_ERR_LOGICAL when the pointer is empty.
    T& operator*() const {
        if (!m_pT) Fail(126, "operator *", "LogicalErrorException NULL pointer dereferenced");
        return *m_pT;
    }
    // The node.
    // @throws GENICAM_ERR_LOGICAL when the pointer is empty.
    T& operator()() const {
        if (!m_pT) Fail(143, "operator ()", "LogicalErrorException NULL pointer dereferenced");
        return *m_pT;
    }
    // The node, for calling its methods through the pointer.
    // @throws GENICAM_ERR_LOGICAL when the pointer is empty.
    T* operator->() const {
        if (!m_pT) Fail(160, "operator ->", "LogicalErrorException NULL pointer dereferenced");
        return m_pT;
    }

    // Whether the pointer views a node of its type.
    bool IsValid() const { return m_pT != 0; }
    // Same as IsValid().
    operator bool() const { return m_pT != 0; }

    // Whether the pointer views the node pT.
    bool operator==(T* pT) const { return m_pT == pT; }
    // Whether both pointers view the same node.
    bool operator==(const CPointer<T, B>& rT) const { return m_pT == rT.m_pT; }
    // Whether the pointer is empty; only 0 may be compared.
    // @throws GENICAM_ERR_LOGICAL for any other number.
    bool operator==(int nMustBeNull) const {
        if (nMustBeNull != 0) Fail(209, "operator ==", "LogicalErrorException argument must be NULL");
        return m_pT == 0;
    }
    // Whether the pointers view different nodes.
    bool operator!=(const CPointer<T, B>& rT) const { return m_pT != rT.m_pT; }
    // Whether the pointer views another node than pT.
    bool operator!=(T* pT) const { return m_pT != pT; }
    // Whether the pointer views a node; only 0 may be compared.
    // @throws GENICAM_ERR_LOGICAL for any other number.
    bool operator!=(int nMustBeNull) const {
        if (nMustBeNull != 0) Fail(242, "operator !=", "LogicalErrorException argument must be NULL");
        return m_pT != 0;
    }
    // Whether the pointer views a node; only 0 may be compared.
    // @throws GENICAM_ERR_LOGICAL for any other number.
    bool operator!=(long nMustBeNull) const {
        if (nMustBeNull != 0) Fail(259, "operator !=", "LogicalErrorException argument must be NULL");
        return m_pT != 0;
    }
    // Whether the pointer views a node.
    bool operator!=(std::nullptr_t) const { return m_pT != 0; }

protected:
    static void Fail(int line, const char* op, const char* message) {
        ThrowPointerError(line, GenApiTypeName(static_cast<T*>(0)), GenApiTypeName(static_cast<B*>(0)), op,
                          message);
    }

    T* m_pT;
};

typedef CPointer<IBase, IBase> CBasePtr;
typedef CPointer<INode, IBase> CNodePtr;
typedef CPointer<IValue, IBase> CValuePtr;
typedef CPointer<ICategory, IBase> CCategoryPtr;
typedef CPointer<IBoolean, IBase> CBooleanPtr;
typedef CPointer<IInteger, IBase> CIntegerPtr;
typedef CPointer<IString, IBase> CStringPtr;
typedef CPointer<IRegister, IBase> CRegisterPtr;
typedef CPointer<IEnumeration, IBase> CEnumerationPtr;
typedef CPointer<IEnumEntry, IBase> CEnumEntryPtr;
typedef CPointer<ICommand, IBase> CCommandPtr;
typedef CPointer<ISelector, IBase> CSelectorPtr;
typedef CPointer<IPort, IBase> CPortPtr;
typedef CPointer<INodeMap, INodeMap> CNodeMapPtr;
typedef CPointer<INodeMapDyn, INodeMap> CNodeMapDynPtr;
typedef CPointer<IDeviceInfo, INodeMap> CDeviceInfoPtr;

// The float pointer adds access to the integer or enumeration that the node is a cast alias of.
class CORVANE_API CFloatPtr : public CPointer<IFloat, IBase> {
public:
    // An empty float pointer.
    CFloatPtr() : CPointer<IFloat, IBase>() {}
    // A float view of the node pB; empty for a node of another type.
    CFloatPtr(IBase* pB) : CPointer<IFloat, IBase>(pB) {}
    // Views the node pB.
    void operator=(IBase* pB) { CPointer<IFloat, IBase>::operator=(pB); }

    // The integer node this float is a cast alias of, or null.
    // @throws GENICAM_ERR_LOGICAL when the pointer is empty.
    IInteger* GetIntAlias() { return dynamic_cast<IInteger*>((*this)->GetNode()->GetCastAlias()); }
    // The enumeration node this float is a cast alias of, or null.
    // @throws GENICAM_ERR_LOGICAL when the pointer is empty.
    IEnumeration* GetEnumAlias() { return dynamic_cast<IEnumeration*>((*this)->GetNode()->GetCastAlias()); }
};

// --- Access-mode tests ---------------------------------------------------------------------------

// Whether the access mode allows reading (RO or RW).
inline bool IsReadable(EAccessMode AccessMode) { return AccessMode == RO || AccessMode == RW; }
// Whether the access mode allows writing (WO or RW).
inline bool IsWritable(EAccessMode AccessMode) { return AccessMode == WO || AccessMode == RW; }
// Whether the feature exists on the device (anything but NI).
inline bool IsImplemented(EAccessMode AccessMode) { return AccessMode != NI; }
// Whether the feature can be used now (neither NI nor NA).
inline bool IsAvailable(EAccessMode AccessMode) { return !(AccessMode == NA || AccessMode == NI); }

// Whether the node can be read now; false for null.
inline bool IsReadable(const IBase* p) { return p && IsReadable(p->GetAccessMode()); }
// Whether the node can be written now; false for null.
inline bool IsWritable(const IBase* p) { return p && IsWritable(p->GetAccessMode()); }
// Whether the node exists on the device; false for null.
inline bool IsImplemented(const IBase* p) { return p && IsImplemented(p->GetAccessMode()); }
// Whether the node can be used now; false for null.
inline bool IsAvailable(const IBase* p) { return p && IsAvailable(p->GetAccessMode()); }

// Whether the pointer views a node that can be read now.
template <class T, class B>
inline bool IsReadable(const CPointer<T, B>& ptr) {
    return ptr.IsValid() && IsReadable(ptr->GetAccessMode());
}
// Whether the pointer views a node that can be written now.
template <class T, class B>
inline bool IsWritable(const CPointer<T, B>& ptr) {
    return ptr.IsValid() && IsWritable(ptr->GetAccessMode());
}
// Whether the pointer views a node that exists on the device.
template <class T, class B>
inline bool IsImplemented(const CPointer<T, B>& ptr) {
    return ptr.IsValid() && IsImplemented(ptr->GetAccessMode());
}
// Whether the pointer views a node that can be used now.
template <class T, class B>
inline bool IsAvailable(const CPointer<T, B>& ptr) {
    return ptr.IsValid() && IsAvailable(ptr->GetAccessMode());
}

// Whether a feature of the given visibility shows at the level MaxVisiblity (Beginner < Expert <
// Guru < Invisible).
inline bool IsVisible(EVisibility Visibility, EVisibility MaxVisiblity) {
    return static_cast<int>(Visibility) <= static_cast<int>(MaxVisiblity);
}

// Whether the caching mode keeps values (anything but NoCache).
inline bool IsCacheable(ECachingMode CachingMode) { return CachingMode != NoCache; }

// The access mode of a node reached through two nodes with the modes Peter and Paul.
inline EAccessMode Combine(EAccessMode Peter, EAccessMode Paul) {
    if (Peter == NI || Paul == NI) return NI;
    if (Peter == NA || Paul == NA) return NA;
    if ((Peter == RO && Paul == WO) || (Peter == WO && Paul == RO)) return NA;
    if (Peter == WO || Paul == WO) return WO;
    if (Peter == RO || Paul == RO) return RO;
    return RW;
}

// The less visible of two visibilities.
inline EVisibility Combine(EVisibility Peter, EVisibility Paul) {
    if (Peter == Invisible || Paul == Invisible) return Invisible;
    if (Peter == Guru || Paul == Guru) return Guru;
    if (Peter == Expert || Paul == Expert) return Expert;
    if (Peter == _UndefinedVisibility || Paul == _UndefinedVisibility) return _UndefinedVisibility;
    return Beginner;
}

// The more restrictive of two caching modes.
inline ECachingMode Combine(ECachingMode Peter, ECachingMode Paul) {
    if (Peter == NoCache || Paul == NoCache) return NoCache;
    if (Peter == WriteAround || Paul == WriteAround) return WriteAround;
    if (Peter == _UndefinedCachingMode || Paul == _UndefinedCachingMode) return _UndefinedCachingMode;
    return WriteThrough;
}

// The name of the node's principal interface ("IInteger", "IFloat", ...).
inline Corvane::GenICam::gcstring GetInterfaceName(IBase* pBase) {
    CNodePtr ptr(pBase);
    switch (ptr->GetPrincipalInterfaceType()) {
        case intfIValue: return "IValue";
        case intfIInteger: return "IInteger";
        case intfIBoolean: return "IBoolean";
        case intfICommand: return "ICommand";
        case intfIFloat: return "IFloat";
        case intfIString: return "IString";
        case intfIRegister: return "IRegister";
        case intfICategory: return "ICategory";
        case intfIEnumeration: return "IEnumeration";
        case intfIEnumEntry: return "IEnumEntry";
        case intfIPort: return "IPort";
        default: return "IBase";
    }
}

}  // namespace GenApi
}  // namespace Corvane
