// The SDK's Interface over a provider's interface: its cameras as the last enumeration found
// them, its arrival and removal handlers, action commands.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Corvane/Interface.h"
#include "events/HandlerRegistry.h"
#include "providers/CameraProvider.h"

namespace Corvane::detail {

class InterfaceObject final : public IInterface {
public:
    InterfaceObject(CameraProvider& provider, std::shared_ptr<ProviderInterface> provided);
    ~InterfaceObject() override;

    const InterfaceIdentity& Identity() const { return m_provided->Identity(); }
    bool TakesActionCommands() const { return m_provided->TakesActionCommands(); }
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
    void OnPlugged(const DeviceIdentity& identity, bool plugged);

    CameraProvider& m_provider;
    const std::shared_ptr<ProviderInterface> m_provided;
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
