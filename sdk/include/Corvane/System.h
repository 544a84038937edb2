// The system: the one entry point of the SDK in a process.
#pragma once

#include <memory>

#include "Corvane/BasePtr.h"
#include "Corvane/CameraList.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/EventHandler.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/Interface.h"
#include "Corvane/InterfaceList.h"
#include "Corvane/LibraryVersion.h"
#include "Corvane/LoggingEventHandler.h"
#include "Corvane/TransportLayer.h"

namespace Corvane {

namespace detail {
class SystemState;
}

class CORVANE_API ISystem {
public:
    virtual ~ISystem() {}
    virtual void ReleaseInstance() = 0;
    virtual InterfaceList GetInterfaces(bool updateInterface = true) = 0;
    virtual void UpdateInterfaceList() = 0;
    virtual CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) = 0;
    virtual bool UpdateCameras(bool updateInterfaces = true) = 0;
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual void RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface = true) = 0;
    virtual void UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual void RegisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    virtual void UnregisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    virtual void UnregisterAllLoggingEventHandlers() = 0;
    virtual void SetLoggingEventPriorityLevel(CorvaneLogLevel level) = 0;
    virtual CorvaneLogLevel GetLoggingEventPriorityLevel() = 0;
    virtual bool IsInUse() = 0;
    // Sent on every GigE interface; the answers of all of them are gathered in results.
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                                   ActionCommandResult results[] = 0) = 0;
    virtual LibraryVersion GetLibraryVersion() = 0;
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;

    TransportLayerSystem TLSystem;

protected:
    explicit ISystem(GenApi::INodeMap* tlNodeMap) : TLSystem(tlNodeMap) {}

private:
    ISystem(const ISystem&);
    ISystem& operator=(const ISystem&);
};

class SystemPtr;

class CORVANE_API System : public ISystem {
public:
    static SystemPtr GetInstance();

    ~System() override;
    void ReleaseInstance() override;
    InterfaceList GetInterfaces(bool updateInterface = true) override;
    void UpdateInterfaceList() override;
    CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) override;
    bool UpdateCameras(bool updateInterfaces = true) override;
    void RegisterEventHandler(EventHandler& evtHandlerToRegister) override;
    void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) override;
    void RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface = true) override;
    void UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister) override;
    void RegisterLoggingEventHandler(LoggingEventHandler& handler) override;
    void UnregisterLoggingEventHandler(LoggingEventHandler& handler) override;
    void UnregisterAllLoggingEventHandlers() override;
    void SetLoggingEventPriorityLevel(CorvaneLogLevel level) override;
    CorvaneLogLevel GetLoggingEventPriorityLevel() override;
    bool IsInUse() override;
    void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                           unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                           ActionCommandResult results[] = 0) override;
    LibraryVersion GetLibraryVersion() override;
    GenApi::INodeMap& GetTLNodeMap() const override;

#ifndef SWIG
    System();
    detail::SystemState& State();
    // Stops the SDK threads that call into user code (log delivery); used at process exit,
    // before the host language runtime goes away.
    static void StopEventDelivery();

private:
    // The state is made first: the TLSystem member of the base is bound to its node map.
    explicit System(std::unique_ptr<detail::SystemState> state);

    std::unique_ptr<detail::SystemState> m_state;
#endif
};


}  // namespace Corvane
