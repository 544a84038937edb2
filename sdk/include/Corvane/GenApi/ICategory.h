// Categories: the tree that groups features.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct ICategory : virtual public IValue {
    virtual void GetFeatures(FeatureList_t& Features) const = 0;

protected:
    virtual ~ICategory() {}
};

}  // namespace GenApi
}  // namespace Corvane
