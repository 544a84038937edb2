// One entry of an enumeration.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct IEnumEntry : virtual public IValue {
    virtual int64_t GetValue() = 0;
    virtual Corvane::GenICam::gcstring GetSymbolic() const = 0;
    virtual double GetNumericValue() = 0;
    virtual bool IsSelfClearing() = 0;

protected:
    virtual ~IEnumEntry() {}
};

}  // namespace GenApi
}  // namespace Corvane
