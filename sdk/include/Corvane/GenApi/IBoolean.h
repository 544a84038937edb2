// Boolean features.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IBoolean : virtual public IValue {
    // Turns the feature on (True) or off (False).
    // @param Value  The new state.
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void SetValue(bool Value, bool Verify = true) = 0;
    // Same as SetValue(Value).
    virtual IBoolean& operator=(bool Value) = 0;
    // Reads the state.
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) const = 0;
    // Same as GetValue().
    virtual bool operator()() const = 0;

protected:
    // Owned by the node map.
    virtual ~IBoolean() {}
};

}  // namespace GenApi
}  // namespace Corvane
