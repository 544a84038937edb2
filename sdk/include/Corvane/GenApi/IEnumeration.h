// Enumeration features.
#pragma once

#include "Corvane/GenApi/IEnumEntry.h"
#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IEnumeration : virtual public IValue {
    // The names of the entries that are available now.
    // @param Symbolics  Filled with the names (cleared first).
    virtual void GetSymbolics(StringList_t& Symbolics) = 0;
    // Every entry node, available or not, in the order of the description.
    // @param Entries  Filled with the entries.
    virtual void GetEntries(NodeList_t& Entries) = 0;
    // Same as FromString(ValueStr): selects the entry with that name.
    virtual IEnumeration& operator=(const Corvane::GenICam::gcstring& ValueStr) = 0;
    // Selects the entry with the given value.
    // @param Value  The entry's value (for typed enumerations, the module constant).
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_OUT_OF_RANGE when no available entry has that value.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    // The name of the current entry.
    virtual Corvane::GenICam::gcstring operator*() = 0;
    // The value of the current entry.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // The entry with the given name, or null (None) when there is none.
    // @param Symbolic  Entry name, such as "Continuous".
    virtual IEnumEntry* GetEntryByName(const Corvane::GenICam::gcstring& Symbolic) = 0;
    // The entry with the given value, or null (None) when there is none.
    // @param IntValue  Entry value.
    virtual IEnumEntry* GetEntry(const int64_t IntValue) = 0;
    // The entry selected now.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;

protected:
    // Owned by the node map.
    virtual ~IEnumeration() {}
};

}  // namespace GenApi
}  // namespace Corvane
