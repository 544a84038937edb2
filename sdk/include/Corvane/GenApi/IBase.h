// Root of the GenApi interfaces: everything that has an access mode.
#pragma once

#include "Corvane/GenApi/GenApiDefs.h"

namespace Corvane {
namespace GenApi {

struct IBase {
    // NI, NA, WO, RO or RW, after availability, locks and imposed modes are applied.
    virtual EAccessMode GetAccessMode() const = 0;

protected:
    virtual ~IBase() {}
};

}  // namespace GenApi
}  // namespace Corvane
