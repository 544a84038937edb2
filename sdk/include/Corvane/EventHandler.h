// Event handlers: a program derives from one of these, overrides its callback and registers
// it with the system, an interface or a camera. Callbacks arrive on SDK threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/GenICam/gcstring.h"

namespace Corvane {

namespace detail {
class HandlerRegistryBase;
}

class CORVANE_API EventHandler {
public:
    // Leaves every registration first, waiting for a callback that runs on another thread.
    virtual ~EventHandler();
    // The kind of events this handler receives (EventType constants).
    EventType GetEventType();
    // Sets the kind of events this handler receives.
    // @param eventType  An EventType constant.
    void SetEventType(EventType eventType);
    // Bytes of the payload of the event being delivered (device events); 0 otherwise.
    uint64_t GetEventPayloadDataSize();
    // The payload of the event being delivered (device events); valid during the callback only.
    const void* GetEventPayloadData();

#ifndef SWIG
    // The payload of the event being delivered (device events); set by the SDK.
    // @param data  The payload bytes.
    // @param size  Their number.
    void SetEventPayload(const void* data, size_t size);
    // Registries holding this handler; a handler that is destroyed leaves them all, so a forgotten
    // registration can never call a deleted object.
    // @param registry  The registry it joined.
    void Joined(detail::HandlerRegistryBase* registry);
    // Called by a registry that dropped this handler.
    // @param registry  The registry it left.
    void Left(detail::HandlerRegistryBase* registry);
    // Leaves every registry, waiting for callbacks in flight on other threads. A binding calls it
    // before destruction begins, so that no delivery reaches a half-destroyed handler; the destructor
    // calls it too.
    void LeaveAllRegistries() noexcept;
    // True while this thread runs this handler's callback for an event the SDK delivers (as opposed
    // to a direct call): the SDK does not pass such a callback's failure on.
    bool IsBeingDeliveredOnThisThread() const noexcept;
#endif

protected:
    // A handler of no particular event type (the derived class sets it).
    EventHandler();
    // A handler of the given event type.
    explicit EventHandler(EventType eventType);

private:
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    EventType m_eventType;
    std::vector<uint8_t> m_payload;
    std::vector<detail::HandlerRegistryBase*> m_registries;
};

class CORVANE_API IDeviceArrivalEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IDeviceArrivalEventHandler() {}
    // Called when a camera appears (plugged in, or found by an update of the camera list).
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param serialNumber  The camera's serial number.
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

class CORVANE_API IDeviceRemovalEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IDeviceRemovalEventHandler() {}
    // Called when a camera goes away (unplugged or lost). Its CameraPtr objects stay, but calls on them
    // raise CORVANE_ERR_INVALID_HANDLE.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param serialNumber  The camera's serial number.
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API IInterfaceEventHandler : public IDeviceArrivalEventHandler, public IDeviceRemovalEventHandler {
public:
    // Leaves its registrations first.
    virtual ~IInterfaceEventHandler() {}
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API IInterfaceArrivalEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IInterfaceArrivalEventHandler() {}
    // Called when an interface appears.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param interfaceID  The interface's id (its InterfaceID feature).
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
};

class CORVANE_API IInterfaceRemovalEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IInterfaceRemovalEventHandler() {}
    // Called when an interface goes away, with its cameras.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param interfaceID  The interface's id.
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API ISystemEventHandler : public IInterfaceArrivalEventHandler, public IInterfaceRemovalEventHandler {
public:
    // Leaves its registrations first.
    virtual ~ISystemEventHandler() {}
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API IDeviceEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IDeviceEventHandler() {}
    // Called for each device event the camera sends (enable them with EventSelector and
    // EventNotification). GetDeviceEventId() and GetDeviceEventName() tell which one; the event's data
    // features (EventExposureEndTimestamp...) hold its values during the call.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param eventName  The event's name, such as "EventExposureEnd".
    virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
    // The id of the event being delivered.
    virtual uint64_t GetDeviceEventId() = 0;
    // The name of the event being delivered.
    virtual GenICam::gcstring GetDeviceEventName() = 0;
};

class CORVANE_API DeviceArrivalEventHandler : public IDeviceArrivalEventHandler {
public:
    // A handler to derive from: override OnDeviceArrival().
    DeviceArrivalEventHandler();
    // Leaves its registrations first.
    virtual ~DeviceArrivalEventHandler();
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

class CORVANE_API DeviceRemovalEventHandler : public IDeviceRemovalEventHandler {
public:
    // A handler to derive from: override OnDeviceRemoval().
    DeviceRemovalEventHandler();
    // Leaves its registrations first.
    virtual ~DeviceRemovalEventHandler();
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API InterfaceEventHandler : public IInterfaceEventHandler {
public:
    // A handler to derive from: override OnDeviceArrival() and OnDeviceRemoval().
    InterfaceEventHandler();
    // Leaves its registrations first.
    virtual ~InterfaceEventHandler();
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API InterfaceArrivalEventHandler : public IInterfaceArrivalEventHandler {
public:
    // A handler to derive from: override OnInterfaceArrival().
    InterfaceArrivalEventHandler();
    // Leaves its registrations first.
    virtual ~InterfaceArrivalEventHandler();
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
};

class CORVANE_API InterfaceRemovalEventHandler : public IInterfaceRemovalEventHandler {
public:
    // A handler to derive from: override OnInterfaceRemoval().
    InterfaceRemovalEventHandler();
    // Leaves its registrations first.
    virtual ~InterfaceRemovalEventHandler();
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API SystemEventHandler : public ISystemEventHandler {
public:
    // A handler to derive from: override OnInterfaceArrival() and OnInterfaceRemoval().
    SystemEventHandler();
    // Leaves its registrations first.
    virtual ~SystemEventHandler();
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API DeviceEventHandler : public IDeviceEventHandler {
public:
    // A handler to derive from: override OnDeviceEvent().
    DeviceEventHandler();
    // Leaves its registrations first.
    virtual ~DeviceEventHandler();
    virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
    // The id of the event being delivered (0 outside a delivery).
    virtual uint64_t GetDeviceEventId();
    // The name of the event being delivered (empty outside a delivery).
    virtual GenICam::gcstring GetDeviceEventName();

#ifndef SWIG
    // Sets the event being delivered; used by the SDK.
    // @param eventId  The event's id.
    // @param eventName  The event's name.
    void SetDeviceEvent(uint64_t eventId, const GenICam::gcstring& eventName);

private:
    uint64_t m_eventId = 0;
    GenICam::gcstring m_eventName;
#endif
};

}  // namespace Corvane
