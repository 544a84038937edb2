// Categories: the tree that groups features.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API ICategory : virtual public IValue {
    // The features (and sub-categories) this category groups, in description order.
    // @param Features  Filled with the features.
    virtual void GetFeatures(FeatureList_t& Features) const = 0;

protected:
    // Owned by the node map.
    virtual ~ICategory() {}
};

}  // namespace GenApi
}  // namespace Corvane
