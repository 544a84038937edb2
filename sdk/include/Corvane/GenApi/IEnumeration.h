// Enumeration features.
#pragma once

#include "Corvane/GenApi/IEnumEntry.h"
#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct IEnumeration : virtual public IValue {
    // The symbolic names of the entries that are currently available.
    virtual void GetSymbolics(StringList_t& Symbolics) = 0;
    // All entries, in the order of the description.
    virtual void GetEntries(NodeList_t& Entries) = 0;
    virtual IEnumeration& operator=(const Corvane::GenICam::gcstring& ValueStr) = 0;
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    // The symbolic name of the current entry.
    virtual Corvane::GenICam::gcstring operator*() = 0;
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Null when no entry has that name or value.
    virtual IEnumEntry* GetEntryByName(const Corvane::GenICam::gcstring& Symbolic) = 0;
    virtual IEnumEntry* GetEntry(const int64_t IntValue) = 0;
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;

protected:
    virtual ~IEnumeration() {}
};

}  // namespace GenApi
}  // namespace Corvane
