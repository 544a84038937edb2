// What a device description says about the device.
#pragma once

#include "Corvane/GenApi/GenApiDefs.h"
#include "Corvane/GenICam/Version.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IDeviceInfo {
    // The model name the description gives.
    virtual Corvane::GenICam::gcstring GetModelName() = 0;
    // The vendor name the description gives.
    virtual Corvane::GenICam::gcstring GetVendorName() = 0;
    // The description's one-line explanation of the device.
    virtual Corvane::GenICam::gcstring GetToolTip() = 0;
    // The standard name space of the description ("None", "GEV", "USB"...).
    virtual Corvane::GenICam::gcstring GetStandardNameSpace() = 0;
    // The version of the GenApi implementation.
    // @param Version  Receives major, minor and sub-minor.
    // @param Build  Receives the build number.
    virtual void GetGenApiVersion(Corvane::GenICam::Version_t& Version, uint16_t& Build) = 0;
    // The schema version the description follows.
    // @param Version  Receives it.
    virtual void GetSchemaVersion(Corvane::GenICam::Version_t& Version) = 0;
    // The version of the description itself.
    // @param Version  Receives it.
    virtual void GetDeviceVersion(Corvane::GenICam::Version_t& Version) = 0;
    // The description's product GUID: the same for every version of the device's description.
    virtual Corvane::GenICam::gcstring GetProductGuid() = 0;
    // The description's version GUID: different for each version.
    virtual Corvane::GenICam::gcstring GetVersionGuid() = 0;

protected:
    // Owned by the node map.
    virtual ~IDeviceInfo() {}
};

}  // namespace GenApi
}  // namespace Corvane
