// One entry of an enumeration.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IEnumEntry : virtual public IValue {
    // The value that selects this entry in its enumeration.
    virtual int64_t GetValue() = 0;
    // The entry's name, without the enumeration's prefix ("Continuous").
    virtual Corvane::GenICam::gcstring GetSymbolic() const = 0;
    // A number the entry stands for (for example 2.0 for a 2x binning entry), or its value.
    virtual double GetNumericValue() = 0;
    // Whether the enumeration returns to another entry by itself after this one is chosen.
    virtual bool IsSelfClearing() = 0;

protected:
    // Owned by the node map.
    virtual ~IEnumEntry() {}
};

}  // namespace GenApi
}  // namespace Corvane
