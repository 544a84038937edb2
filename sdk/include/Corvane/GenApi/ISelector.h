// Selector relations between features (pSelected).
#pragma once

#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/IBase.h"

namespace Corvane {
namespace GenApi {

struct ISelector : virtual public IBase {
    // True when this node selects other features.
    virtual bool IsSelector() const = 0;
    // The features this selector selects.
    virtual void GetSelectedFeatures(FeatureList_t& list) const = 0;
    // The selectors that select this feature.
    virtual void GetSelectingFeatures(FeatureList_t& list) const = 0;

protected:
    virtual ~ISelector() {}
};

}  // namespace GenApi
}  // namespace Corvane
