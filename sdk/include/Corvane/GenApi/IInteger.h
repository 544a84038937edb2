// Integer features.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct IInteger : virtual public IValue {
    // With Verify the value is checked against the node's minimum, maximum and increment.
    virtual void SetValue(int64_t Value, bool Verify = true) = 0;
    virtual IInteger& operator=(int64_t Value) = 0;
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t operator()() = 0;
    virtual int64_t operator*() = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual EIncMode GetIncMode() = 0;
    virtual int64_t GetInc() = 0;
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual Corvane::GenICam::gcstring GetUnit() const = 0;
    virtual void ImposeMin(int64_t Value) = 0;
    virtual void ImposeMax(int64_t Value) = 0;

protected:
    virtual ~IInteger() {}
};

}  // namespace GenApi
}  // namespace Corvane
