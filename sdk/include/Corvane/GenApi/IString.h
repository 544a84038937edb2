// String features.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IString : virtual public IValue {
    // Writes the text.
    // @param Value  The new text, at most GetMaxLength() bytes.
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_OUT_OF_RANGE for text too long.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void SetValue(const Corvane::GenICam::gcstring& Value, bool Verify = true) = 0;
    // Same as SetValue(Value).
    virtual IString& operator=(const Corvane::GenICam::gcstring& Value) = 0;
    // Reads the text.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual Corvane::GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Same as GetValue().
    virtual Corvane::GenICam::gcstring operator()() = 0;
    // Same as GetValue().
    virtual Corvane::GenICam::gcstring operator*() = 0;
    // The longest text the node can hold, in bytes.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual int64_t GetMaxLength() = 0;

protected:
    // Owned by the node map.
    virtual ~IString() {}
};

}  // namespace GenApi
}  // namespace Corvane
