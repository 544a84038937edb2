// The virtual interfaces of the process. Like the cameras they are made once and kept for the
// process's life, so an interface's node map and feature members never dangle.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Corvane/Interface.h"
#include "devices/DeviceMemory.h"
#include "devices/DeviceRegistry.h"
#include "events/HandlerRegistry.h"

namespace Corvane::detail {

// The interface's registers: the standard transport-layer map over its register space, plus
// the plug/unplug control (see Corvane/Interface.h) over a small space of its own.
struct InterfaceMemory {
    explicit InterfaceMemory(const InterfaceIdentity& identity);
    DeviceMemory tl;
    GenApi::impl::RegisterSpace control;
    std::unique_ptr<GenApi::impl::NodeMapImpl> map;
};

class VirtualInterface final : public IInterface {
public:
    // Every interface of the process, in the registry's order.
    static const std::vector<std::shared_ptr<VirtualInterface>>& All();

    explicit VirtualInterface(std::unique_ptr<InterfaceMemory> memory, InterfaceIdentity identity);
    ~VirtualInterface() override;

    const InterfaceIdentity& Identity() const { return m_identity; }
    bool IsGigE() const { return m_identity.kind == "GigE"; }
    // Triggers the matching cameras; appends one answer per camera that acknowledged.
    void Broadcast(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                   std::vector<ActionCommandResult>& answers) const;
    // Drops the handlers registered here (the system that handed the interface out was released).
    void ClearHandlers() { m_handlers.Clear(); }

    CameraList GetCameras(bool updateCameras = true) const override;
    bool UpdateCameras() override;
    GenApi::INodeMap& GetTLNodeMap() const override;
    void RegisterEventHandler(EventHandler& evtHandlerToRegister) override;
    void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) override;
    bool IsInUse() const override;
    void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                           unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                           ActionCommandResult results[] = 0) const override;
    // False while the interface is unplugged.
    bool IsValid() override;

private:
    std::set<std::string> PluggedSerials() const;
    void RefreshRegisters();
    void OnControlWritten(int64_t address, int64_t length);
    // Applies VirtualDeviceInputLevel to the selected camera's VirtualDeviceInputLine.
    void DriveInputLine();
    void OnPlugged(const CameraIdentity& identity, bool plugged);

    InterfaceIdentity m_identity;
    std::unique_ptr<InterfaceMemory> m_memory;
    HandlerRegistry<EventHandler> m_handlers{"interface events"};
    mutable std::mutex m_mutex;
    std::set<std::string> m_lastSeen;  // serials found by the last enumeration
    int m_listener = 0;
};

// The serial number's digits as a number: what arrival and removal handlers receive.
uint64_t SerialAsNumber(const std::string& serial);

// Copies the answers into the caller's buffer: at most *pResultSize records, and the number
// of devices that answered back into *pResultSize.
void ReportActionAnswers(const std::vector<ActionCommandResult>& answers, unsigned int* pResultSize,
                         ActionCommandResult results[]);

}  // namespace Corvane::detail
