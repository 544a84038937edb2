/*
 * Offers the process-wide device registry and the virtual interfaces through the general provider
 * interface, keeping no state of its own. Cameras and interfaces go out as fresh vectors of shared
 * pointers converted to their provider base types.
 */
#include "providers/virtual/VirtualProvider.h"

#include "devices/DeviceRegistry.h"
#include "providers/virtual/VirtualInterface.h"

namespace Corvane::detail {

namespace {
template <class Cameras>
std::vector<std::shared_ptr<ProviderDevice>> AsDevices(const Cameras& cameras) {
    // The iterator range converts each shared pointer to its base type; the objects themselves are
    // shared, not copied.
    return {cameras.begin(), cameras.end()};
}
}  // namespace

std::vector<std::shared_ptr<ProviderInterface>> VirtualProvider::Interfaces() {
    const auto& all = VirtualInterface::All();
    return {all.begin(), all.end()};
}

bool VirtualProvider::IsInterfacePlugged(const std::string& interfaceID) const {
    return DeviceRegistry::Instance().IsInterfacePlugged(interfaceID);
}

std::vector<std::shared_ptr<ProviderDevice>> VirtualProvider::AllDevices() const {
    return AsDevices(DeviceRegistry::Instance().AllCameras());
}

std::vector<std::shared_ptr<ProviderDevice>> VirtualProvider::PluggedDevices(const std::string& interfaceID) const {
    return AsDevices(DeviceRegistry::Instance().PluggedCameras(interfaceID));
}

// The registry reports virtual cameras, so a small lambda passes each one on as a provider device.
void VirtualProvider::Watch(DeviceWatcher devices, InterfaceWatcher interfaces) {
    DeviceRegistry::Instance().SetWatcher(
        [devices = std::move(devices)](const std::shared_ptr<VirtualCamera>& camera, bool plugged) {
            devices(camera, plugged);
        },
        std::move(interfaces));
}

}  // namespace Corvane::detail
