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
    virtual ~EventHandler();
    EventType GetEventType();
    void SetEventType(EventType eventType);
    uint64_t GetEventPayloadDataSize();
    const void* GetEventPayloadData();

#ifndef SWIG
    // The payload of the event being delivered (device events); set by the SDK.
    void SetEventPayload(const void* data, size_t size);
    // Registries holding this handler; a handler that is destroyed leaves them all, so a
    // forgotten registration can never call a deleted object.
    void Joined(detail::HandlerRegistryBase* registry);
    void Left(detail::HandlerRegistryBase* registry);
    // Leaves every registry, waiting for callbacks in flight on other threads. A binding
    // calls it before destruction begins, so that no delivery reaches a half-destroyed
    // handler; the destructor calls it too.
    void LeaveAllRegistries() noexcept;
    // True while this thread runs this handler's callback for an event the SDK delivers (as
    // opposed to a direct call): the SDK does not pass such a callback's failure on.
    bool IsBeingDeliveredOnThisThread() const noexcept;
#endif

protected:
    EventHandler();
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
    virtual ~IDeviceArrivalEventHandler() {}
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

class CORVANE_API IDeviceRemovalEventHandler : public virtual EventHandler {
public:
    virtual ~IDeviceRemovalEventHandler() {}
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API IInterfaceEventHandler : public IDeviceArrivalEventHandler, public IDeviceRemovalEventHandler {
public:
    virtual ~IInterfaceEventHandler() {}
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API IInterfaceArrivalEventHandler : public virtual EventHandler {
public:
    virtual ~IInterfaceArrivalEventHandler() {}
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
};

class CORVANE_API IInterfaceRemovalEventHandler : public virtual EventHandler {
public:
    virtual ~IInterfaceRemovalEventHandler() {}
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API ISystemEventHandler : public IInterfaceArrivalEventHandler, public IInterfaceRemovalEventHandler {
public:
    virtual ~ISystemEventHandler() {}
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API IDeviceEventHandler : public virtual EventHandler {
public:
    virtual ~IDeviceEventHandler() {}
    virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
    virtual uint64_t GetDeviceEventId() = 0;
    virtual GenICam::gcstring GetDeviceEventName() = 0;
};

class CORVANE_API DeviceArrivalEventHandler : public IDeviceArrivalEventHandler {
public:
    DeviceArrivalEventHandler();
    virtual ~DeviceArrivalEventHandler();
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

class CORVANE_API DeviceRemovalEventHandler : public IDeviceRemovalEventHandler {
public:
    DeviceRemovalEventHandler();
    virtual ~DeviceRemovalEventHandler();
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API InterfaceEventHandler : public IInterfaceEventHandler {
public:
    InterfaceEventHandler();
    virtual ~InterfaceEventHandler();
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class CORVANE_API InterfaceArrivalEventHandler : public IInterfaceArrivalEventHandler {
public:
    InterfaceArrivalEventHandler();
    virtual ~InterfaceArrivalEventHandler();
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
};

class CORVANE_API InterfaceRemovalEventHandler : public IInterfaceRemovalEventHandler {
public:
    InterfaceRemovalEventHandler();
    virtual ~InterfaceRemovalEventHandler();
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API SystemEventHandler : public ISystemEventHandler {
public:
    SystemEventHandler();
    virtual ~SystemEventHandler();
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class CORVANE_API DeviceEventHandler : public IDeviceEventHandler {
public:
    DeviceEventHandler();
    virtual ~DeviceEventHandler();
    virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
    // The id and name of the event being delivered.
    virtual uint64_t GetDeviceEventId();
    virtual GenICam::gcstring GetDeviceEventName();

#ifndef SWIG
    void SetDeviceEvent(uint64_t eventId, const GenICam::gcstring& eventName);

private:
    uint64_t m_eventId = 0;
    GenICam::gcstring m_eventName;
#endif
};

}  // namespace Corvane
