// Root of the GenApi interfaces: everything that has an access mode.
#pragma once

#include "Corvane/GenApi/GenApiDefs.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IBase {
    // How the node may be used now: NI (not implemented), NA (not available), WO, RO or RW, after
    // availability, locks and imposed modes are applied. Does not raise; test it (or IsReadable() and
    // IsWritable()) before an access that could fail.
    virtual EAccessMode GetAccessMode() const = 0;

protected:
    // Nodes belong to their node map; nobody deletes them through this interface.
    virtual ~IBase() {}
};

}  // namespace GenApi
}  // namespace Corvane
