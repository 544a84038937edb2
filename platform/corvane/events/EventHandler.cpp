/*
 * Holds the state common to the event handlers: the event type, a copy of the last payload and the
 * registries the handler has joined. A registry calls Joined and Left as it adds and removes the
 * handler, and the destructor uses the resulting list to leave those that remain. The concrete
 * handler classes add little more than their event type. Registries call in with their own lock
 * held, so g_membershipMutex must never be held while calling a registry.
 */
#include "Corvane/EventHandler.h"
#include "Corvane/ImageEventHandler.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "events/HandlerRegistry.h"

namespace Corvane {

namespace {
// Guards every handler's list of registries; registration is rare, so one lock suffices.
std::mutex g_membershipMutex;
}  // namespace

EventHandler::EventHandler() : m_eventType(CORVANE_EVENT_UNKNOWN) {}
EventHandler::EventHandler(EventType eventType) : m_eventType(eventType) {}

EventHandler::~EventHandler() { LeaveAllRegistries(); }

void EventHandler::LeaveAllRegistries() noexcept {
    std::vector<detail::HandlerRegistryBase*> registries;
    {
        // The list is taken in one step and the lock released before Forget, which locks the
        // registry. Add locks in the opposite order, registry first, so holding both here could
        // deadlock.
        std::lock_guard lock(g_membershipMutex);
        registries.swap(m_registries);
    }
    // Forget does not call Left, which is why the list was emptied above. It waits for callbacks
    // on this handler running in other threads.
    for (auto* registry : registries) registry->Forget(*this);
}

EventType EventHandler::GetEventType() { return m_eventType; }
void EventHandler::SetEventType(EventType eventType) { m_eventType = eventType; }
uint64_t EventHandler::GetEventPayloadDataSize() { return m_payload.size(); }
// The pointer refers to the handler's own storage, so the next SetEventPayload can invalidate it.
const void* EventHandler::GetEventPayloadData() { return m_payload.empty() ? nullptr : m_payload.data(); }

void EventHandler::SetEventPayload(const void* data, size_t size) {
    // Null data gives an empty payload whatever the size says.
    m_payload.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? size : 0));
}

bool EventHandler::IsBeingDeliveredOnThisThread() const noexcept {
    // Tells of the innermost delivery alone: if a callback of one handler causes a delivery to a
    // second on the same thread, the first gets false until that ends.
    return detail::HandlerRegistryBase::DeliveringOnThisThread(this);
}

void EventHandler::Joined(detail::HandlerRegistryBase* registry) {
    std::lock_guard lock(g_membershipMutex);
    m_registries.push_back(registry);
}

void EventHandler::Left(detail::HandlerRegistryBase* registry) {
    std::lock_guard lock(g_membershipMutex);
    // Does nothing if the registry is not listed, as happens when LeaveAllRegistries has already
    // taken the list.
    std::erase(m_registries, registry);
}

// EventHandler is a virtual base: the most-derived class constructs it, so each type is set in
// the body.
DeviceArrivalEventHandler::DeviceArrivalEventHandler() { SetEventType(CORVANE_EVENT_ARRIVAL_REMOVAL); }
DeviceArrivalEventHandler::~DeviceArrivalEventHandler() = default;
DeviceRemovalEventHandler::DeviceRemovalEventHandler() { SetEventType(CORVANE_EVENT_ARRIVAL_REMOVAL); }
DeviceRemovalEventHandler::~DeviceRemovalEventHandler() = default;
// Shares its type with the device arrival and removal handlers, unlike the two interface handlers
// that follow.
InterfaceEventHandler::InterfaceEventHandler() { SetEventType(CORVANE_EVENT_ARRIVAL_REMOVAL); }
InterfaceEventHandler::~InterfaceEventHandler() = default;
InterfaceArrivalEventHandler::InterfaceArrivalEventHandler() { SetEventType(CORVANE_EVENT_INTERFACE_ARRIVAL_REMOVAL); }
InterfaceArrivalEventHandler::~InterfaceArrivalEventHandler() = default;
InterfaceRemovalEventHandler::InterfaceRemovalEventHandler() { SetEventType(CORVANE_EVENT_INTERFACE_ARRIVAL_REMOVAL); }
InterfaceRemovalEventHandler::~InterfaceRemovalEventHandler() = default;
// Bodies of base classes run before those of derived ones, so in a class built on several handlers
// the last type set stays.
SystemEventHandler::SystemEventHandler() { SetEventType(CORVANE_EVENT_INTERFACE_ARRIVAL_REMOVAL); }
SystemEventHandler::~SystemEventHandler() = default;
DeviceEventHandler::DeviceEventHandler() { SetEventType(CORVANE_EVENT_DEVICE); }
DeviceEventHandler::~DeviceEventHandler() = default;

uint64_t DeviceEventHandler::GetDeviceEventId() { return m_eventId; }
GenICam::gcstring DeviceEventHandler::GetDeviceEventName() { return m_eventName; }
void DeviceEventHandler::SetDeviceEvent(uint64_t eventId, const GenICam::gcstring& eventName) {
    m_eventId = eventId;
    m_eventName = eventName;
}

}  // namespace Corvane

namespace Corvane {

ImageEventHandler::ImageEventHandler() { SetEventType(CORVANE_EVENT_NEW_BUFFER); }
ImageEventHandler::~ImageEventHandler() = default;
ImageListEventHandler::ImageListEventHandler() { SetEventType(CORVANE_EVENT_NEW_BUFFER_LIST); }
ImageListEventHandler::~ImageListEventHandler() = default;

}  // namespace Corvane
