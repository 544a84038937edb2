// Selector relations between features (pSelected).
#pragma once

#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/IBase.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API ISelector : virtual public IBase {
    // Whether this node selects other features (a selector such as GainSelector).
    virtual bool IsSelector() const = 0;
    // The features this selector selects.
    // @param list  Filled with the features.
    virtual void GetSelectedFeatures(FeatureList_t& list) const = 0;
    // The selectors that select this feature.
    // @param list  Filled with the selectors.
    virtual void GetSelectingFeatures(FeatureList_t& list) const = 0;

protected:
    // Owned by the node map.
    virtual ~ISelector() {}
};

}  // namespace GenApi
}  // namespace Corvane
