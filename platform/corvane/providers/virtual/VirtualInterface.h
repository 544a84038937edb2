// The virtual interfaces of the process, as the virtual provider offers them. Like the cameras they are made once and kept for the
// process's life, so an interface's node map and feature members never dangle.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devices/DeviceMemory.h"
#include "devices/DeviceRegistry.h"
#include "providers/CameraProvider.h"

namespace Corvane::detail {

// The interface's registers: the standard transport-layer map over its register space, plus
// the plug/unplug control (see Corvane/Interface.h) over a small space of its own.
struct InterfaceMemory {
    explicit InterfaceMemory(const InterfaceIdentity& identity);
    DeviceMemory tl;
    GenApi::impl::RegisterSpace control;
    std::unique_ptr<GenApi::impl::NodeMapImpl> map;
};

class VirtualInterface final : public ProviderInterface {
public:
    // Every interface of the process, in the registry's order.
    static const std::vector<std::shared_ptr<VirtualInterface>>& All();

    explicit VirtualInterface(std::unique_ptr<InterfaceMemory> memory, InterfaceIdentity identity);
    ~VirtualInterface() override;

    const InterfaceIdentity& Identity() const override { return m_identity; }
    GenApi::INodeMap& TLNodeMap() override { return *m_memory->map; }
    bool TakesActionCommands() const override { return m_identity.kind == "GigE"; }
    // Triggers the matching cameras; appends one answer per camera that acknowledged.
    void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                           std::vector<ActionCommandResult>& answers) override;

private:
    void RefreshRegisters();
    void OnControlWritten(int64_t address, int64_t length);
    // Applies VirtualDeviceInputLevel to the selected camera's VirtualDeviceInputLine.
    void DriveInputLine();

    InterfaceIdentity m_identity;
    std::unique_ptr<InterfaceMemory> m_memory;
};

}  // namespace Corvane::detail
