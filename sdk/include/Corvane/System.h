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
    // The system is ended by ReleaseInstance(), not by destroying it.
    virtual ~ISystem() {}
    // Ends this use of the SDK: the cameras and interfaces become invalid, handlers registered with
    // the system are dropped and pending log records are delivered. Afterwards every call on this
    // system raises CORVANE_ERR_INVALID_HANDLE; System.GetInstance() starts afresh.
    // @throws CORVANE_ERR_RESOURCE_IN_USE while cameras are still held (clear every CameraList and drop
    //     every CameraPtr first); CORVANE_ERR_INVALID_HANDLE when already released.
    // @see GetInstance, IsInUse
    virtual void ReleaseInstance() = 0;
    // The transport-layer interfaces (network adapters, USB host controllers) the system knows.
    // @param updateInterface  True to search for interfaces again first.
    // @return A new list; each entry keeps its interface alive.
    // @throws CORVANE_ERR_INVALID_HANDLE after ReleaseInstance().
    virtual InterfaceList GetInterfaces(bool updateInterface = true) = 0;
    // Searches for interfaces again; arrivals and removals reach the registered interface event
    // handlers.
    // @throws CORVANE_ERR_INVALID_HANDLE after ReleaseInstance().
    virtual void UpdateInterfaceList() = 0;
    // Every camera found on every interface.
    // @param updateInterfaces  True to search for interfaces again first.
    // @param updateCameras  True to search each interface for cameras again first.
    // @return A new list; each entry keeps its camera alive. Clear it (and drop every CameraPtr) before
    //     ReleaseInstance().
    // @throws CORVANE_ERR_INVALID_HANDLE after ReleaseInstance().
    virtual CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) = 0;
    // Searches every interface for cameras again; arrivals and removals reach the registered handlers.
    // @param updateInterfaces  True to search for interfaces again first.
    // @return True when the set of cameras changed.
    // @throws CORVANE_ERR_INVALID_HANDLE after ReleaseInstance().
    virtual bool UpdateCameras(bool updateInterfaces = true) = 0;
    // Registers a handler for interface arrival and removal (InterfaceEventHandler family) or for
    // device arrival and removal on every interface. It is called on an SDK thread; keep it alive
    // until it is unregistered.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a handler of another kind or one already registered;
    //     CORVANE_ERR_INVALID_HANDLE after ReleaseInstance().
    // @see UnregisterEventHandler
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    // Unregisters a handler given to RegisterEventHandler(); it is not called again once this returns.
    // @throws CORVANE_ERR_INVALID_PARAMETER when it is not registered.
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Registers a device arrival or removal handler on every interface, present and future.
    // @param evtHandlerToRegister  A DeviceArrivalEventHandler, DeviceRemovalEventHandler or
    //     InterfaceEventHandler.
    // @param updateInterface  True to search for interfaces again first.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a handler of another kind.
    virtual void RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface = true) = 0;
    // Unregisters a handler given to RegisterInterfaceEventHandler().
    // @throws CORVANE_ERR_INVALID_PARAMETER when it is not registered.
    virtual void UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Registers a handler that receives the SDK's log records at or above the priority level
    // (SetLoggingEventPriorityLevel), on an SDK thread, in the order they were made.
    // @throws CORVANE_ERR_INVALID_PARAMETER when it is already registered.
    // @see UnregisterLoggingEventHandler
    virtual void RegisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    // Unregisters a logging handler; it is not called again once this returns.
    // @throws CORVANE_ERR_INVALID_PARAMETER when it is not registered.
    virtual void UnregisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    // Unregisters every logging handler.
    virtual void UnregisterAllLoggingEventHandlers() = 0;
    // Sets the least important level of log records that reach logging handlers.
    // @param level  One of the LOG_LEVEL_ constants; LOG_LEVEL_OFF stops the records.
    virtual void SetLoggingEventPriorityLevel(CorvaneLogLevel level) = 0;
    // The level set by SetLoggingEventPriorityLevel().
    virtual CorvaneLogLevel GetLoggingEventPriorityLevel() = 0;
    // Whether cameras of this system are still held outside it (so ReleaseInstance() would refuse).
    virtual bool IsInUse() = 0;
    // Sends an action command on every GigE interface; the cameras whose device key, group key and
    // group mask match perform their action (usually a trigger), at actionTime or at once.
    // @param deviceKey  Must equal the camera's ActionDeviceKey.
    // @param groupKey  Must equal the camera's ActionGroupKey.
    // @param groupMask  Must share a bit with the camera's ActionGroupMask.
    // @param actionTime  Time to act, on the cameras' timestamp clock, in nanoseconds; 0 for at once.
    // @param pResultSize  In: room in results; out: answers written there. May be null.
    // @param results  Receives one ActionCommandResult per answering camera. May be null.
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                                   ActionCommandResult results[] = 0) = 0;
    // The version of the SDK library (major, minor, type, build).
    virtual LibraryVersion GetLibraryVersion() = 0;
    // The transport layer's system node map (versions, interface list). It lives as long as the
    // system.
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;

    // Named access to the features of the transport layer's system node map.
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
    // The system: the one entry point of the SDK. Every call returns a pointer to the same system
    // until it is released; after ReleaseInstance() the next call starts a new one.
    // @return A new SystemPtr to the system.
    // @see ReleaseInstance
    static SystemPtr GetInstance();

    // Ends the system if ReleaseInstance() was not called.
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
