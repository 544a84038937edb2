// Typed enumeration interface: an enumeration whose value is read and written as a member of the
// C++ enumeration EnumT instead of a raw integer.
#pragma once

#include "Corvane/GenApi/IEnumeration.h"
#include "Corvane/GenApi/IReference.h"

namespace Corvane {
namespace GenApi {

template <class EnumT>
struct IEnumerationT : public virtual IEnumeration, public virtual IEnumReference {
    using IEnumeration::GetEntry;
    using IEnumeration::operator=;

    virtual void SetValue(EnumT Value, bool Verify = true) = 0;
    virtual IEnumeration& operator=(EnumT Value) = 0;
    virtual EnumT GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual EnumT operator()() = 0;
    // The entry that the member Value maps to, or null.
    virtual IEnumEntry* GetEntry(const EnumT Value) = 0;

protected:
    virtual ~IEnumerationT() {}
};

}  // namespace GenApi
}  // namespace Corvane
