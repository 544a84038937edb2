// The virtual cameras behind the provider seam: the simulator's registry of cameras and its
// virtual GigE Vision and USB3 Vision interfaces.
#pragma once

#include "providers/CameraProvider.h"

namespace Corvane::detail {

class VirtualProvider final : public CameraProvider {
public:
    const char* Name() const override { return "virtual"; }
    std::vector<std::shared_ptr<ProviderInterface>> Interfaces() override;
    bool IsInterfacePlugged(const std::string& interfaceID) const override;
    std::vector<std::shared_ptr<ProviderDevice>> AllDevices() const override;
    std::vector<std::shared_ptr<ProviderDevice>> PluggedDevices(const std::string& interfaceID = "") const override;
    void Watch(DeviceWatcher devices, InterfaceWatcher interfaces) override;
};

}  // namespace Corvane::detail
