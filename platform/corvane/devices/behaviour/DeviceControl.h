// Device control: DeviceUserID (kept in the camera's non-volatile memory and shown by the
// transport layer's device node map too), and register streaming: between
// DeviceRegistersStreamingStart and DeviceRegistersStreamingEnd the host may write settings
// that are inconsistent on their way; End checks the whole and reports it in
// DeviceRegistersValid.
#pragma once

#include <functional>
#include <string_view>

#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"

namespace Corvane::detail {

class DeviceControl {
public:
    // `check` throws when the camera's settings do not fit together.
    DeviceControl(DeviceMemory& device, DeviceMemory& tlDevice, std::function<void()> check);

    // A host write; returns whether it was a device-control feature.
    bool OnWrite(std::string_view feature);
    // Registers DeviceUserID and the register-streaming commands (which finish themselves).
    void Register(FeatureRoutes& routes);
    // Power-up: the user ID survives, register streaming does not.
    void PowerUp();

private:
    DeviceMemory& m_device;
    DeviceMemory& m_tlDevice;
    std::function<void()> m_check;
};

}  // namespace Corvane::detail
