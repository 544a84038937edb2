// Typed enumeration interface: an enumeration whose value is read and written as a member of the
// C++ enumeration EnumT instead of a raw integer.
#pragma once

#include "Corvane/GenApi/IEnumeration.h"
#include "Corvane/GenApi/IReference.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

template <class EnumT>
struct CORVANE_API IEnumerationT : public virtual IEnumeration, public virtual IEnumReference {
    using IEnumeration::GetEntry;
    using IEnumeration::operator=;

    // Selects the entry that the member Value maps to.
    // @param Value  A member of the feature's enumeration (the module constants <Feature>_<Entry>).
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_OUT_OF_RANGE when that entry is not available.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void SetValue(EnumT Value, bool Verify = true) = 0;
    // Same as SetValue(Value).
    virtual IEnumeration& operator=(EnumT Value) = 0;
    // The member that the current entry maps to.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual EnumT GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Same as GetValue().
    virtual EnumT operator()() = 0;
    // The entry that the member Value maps to, or null (None).
    // @param Value  A member of the enumeration.
    virtual IEnumEntry* GetEntry(const EnumT Value) = 0;

protected:
    virtual ~IEnumerationT() {}
};

}  // namespace GenApi
}  // namespace Corvane
