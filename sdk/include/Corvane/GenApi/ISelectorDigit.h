// Iteration over all value combinations of a set of selectors.
#pragma once

#include "Corvane/GenApi/Container.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API ISelectorDigit {
    // Sets every selector to its first value; false when there is nothing to iterate.
    virtual bool SetFirst() = 0;
    // Moves to the next combination; false after the last one.
    virtual bool SetNext(bool Tick = true) = 0;
    // Puts the selectors back to the values they had before SetFirst.
    virtual void Restore() = 0;
    // "Selector=Value" pairs of the current combination.
    virtual Corvane::GenICam::gcstring ToString() = 0;
    // The selectors, outermost first.
    // @param SelectorList  cleared, then filled with the selectors
    // @param Incremental  true for only the selectors that the last SetFirst or SetNext changed
    virtual void GetSelectorList(FeatureList_t& SelectorList, bool Incremental = false) = 0;

protected:
    virtual ~ISelectorDigit() {}
};

}  // namespace GenApi
}  // namespace Corvane
