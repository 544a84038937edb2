// String features.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct IString : virtual public IValue {
    virtual void SetValue(const Corvane::GenICam::gcstring& Value, bool Verify = true) = 0;
    virtual IString& operator=(const Corvane::GenICam::gcstring& Value) = 0;
    virtual Corvane::GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual Corvane::GenICam::gcstring operator()() = 0;
    virtual Corvane::GenICam::gcstring operator*() = 0;
    // The longest text the node can hold, in bytes.
    virtual int64_t GetMaxLength() = 0;

protected:
    virtual ~IString() {}
};

}  // namespace GenApi
}  // namespace Corvane
