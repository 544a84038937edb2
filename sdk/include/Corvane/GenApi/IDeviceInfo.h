// What a device description says about the device.
#pragma once

#include "Corvane/GenApi/GenApiDefs.h"
#include "Corvane/GenICam/Version.h"

namespace Corvane {
namespace GenApi {

struct IDeviceInfo {
    virtual Corvane::GenICam::gcstring GetModelName() = 0;
    virtual Corvane::GenICam::gcstring GetVendorName() = 0;
    virtual Corvane::GenICam::gcstring GetToolTip() = 0;
    virtual Corvane::GenICam::gcstring GetStandardNameSpace() = 0;
    virtual void GetGenApiVersion(Corvane::GenICam::Version_t& Version, uint16_t& Build) = 0;
    virtual void GetSchemaVersion(Corvane::GenICam::Version_t& Version) = 0;
    virtual void GetDeviceVersion(Corvane::GenICam::Version_t& Version) = 0;
    virtual Corvane::GenICam::gcstring GetProductGuid() = 0;
    virtual Corvane::GenICam::gcstring GetVersionGuid() = 0;

protected:
    virtual ~IDeviceInfo() {}
};

}  // namespace GenApi
}  // namespace Corvane
