// References: objects that forward to a node set later (the concrete node classes and the typed
// enumeration references).
#pragma once

#include "Corvane/GenApi/IBase.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IReference {
    // Makes the object refer to the node pBase.
    // @param pBase  The node; null makes it refer to nothing.
    virtual void SetReference(IBase* pBase) = 0;

protected:
    virtual ~IReference() {}
};

struct CORVANE_API IEnumReference {
    // Sizes the table that maps members of a typed enumeration to entry names.
    // @param NumEnums  Number of members.
    virtual void SetNumEnums(int NumEnums) = 0;
    // Maps the member Index of a typed enumeration to the entry with the symbolic Name.
    // @param Index  Member value.
    // @param Name  Entry name.
    virtual void SetEnumReference(int Index, Corvane::GenICam::gcstring Name) = 0;

protected:
    virtual ~IEnumReference() {}
};

}  // namespace GenApi
}  // namespace Corvane
