/*
 * Carries out host writes of the user ID and the register-streaming commands. Start clears
 * DeviceRegistersValid, and End or Check runs the check given to the constructor and stores its
 * verdict there.
 */
#include "devices/behaviour/DeviceControl.h"

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"

namespace Corvane::detail {

DeviceControl::DeviceControl(DeviceMemory& device, DeviceMemory& tlDevice, std::function<void()> check)
    : m_device(device), m_tlDevice(tlDevice), m_check(std::move(check)) {}

void DeviceControl::Register(FeatureRoutes& routes) {
    routes.Add({"DeviceUserID", "DeviceRegistersStreamingStart", "DeviceRegistersStreamingEnd", "DeviceRegistersCheck"},
               [this](std::string_view feature) { OnWrite(feature); });
}

bool DeviceControl::OnWrite(std::string_view feature) {
    if (feature == "DeviceUserID") {
        const Virtual::RegisterSlot& slot = m_device.Slot("DeviceUserID");
        // Copies the ID from the camera's register space, so both node maps show the same text.
        m_tlDevice.WriteText("DeviceUserID", m_device.Space().ReadString(static_cast<int64_t>(slot.address), slot.length));
    } else if (feature == "DeviceRegistersStreamingStart") {
        m_device.WriteInt("DeviceRegistersStreamingStart", 0);
        m_device.WriteInt("DeviceRegistersValid", 0);
    } else if (feature == "DeviceRegistersStreamingEnd" || feature == "DeviceRegistersCheck") {
        m_device.WriteInt(feature, 0);
        bool valid = true;
        // Settings that do not fit are a result, not a failure of the command: the exception ends
        // here and becomes a 0 in DeviceRegistersValid.
        try {
            m_check();
        } catch (const Exception&) {
            valid = false;
        }
        m_device.WriteInt("DeviceRegistersValid", valid ? 1 : 0);
    } else {
        return false;
    }
    return true;
}

void DeviceControl::PowerUp() { m_device.WriteInt("DeviceRegistersValid", 1); }

}  // namespace Corvane::detail
