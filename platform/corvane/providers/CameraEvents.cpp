/*
 * Sorts the handlers of one camera into registries by kind and passes its frames and device events
 * to them. Image, image list and general device handlers have a registry each, while handlers for
 * a named event share one registry per name, made when first needed. A handler that fails is
 * logged with the camera's serial number. The map of names is guarded by a mutex that is released
 * before handlers run.
 */
#include "providers/CameraEvents.h"

#include "core/Throw.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {
void ReportHandlerError(const std::string& serial, const char* kind, const char* what) {
    CORVANE_LOG(LOG_LEVEL_ERROR, "Events",
                "An " << kind << " handler of camera " << serial << " failed: " << what);
}
}  // namespace

CameraEvents::CameraEvents(std::string serial) : m_serial(std::move(serial)) {}

// The first matching type decides, so a handler that is both an image and a device event handler
// is registered for images alone here.
void CameraEvents::Register(EventHandler& handler) {
    if (auto* image = dynamic_cast<ImageEventHandler*>(&handler))
        m_image.Add(*image);
    else if (auto* list = dynamic_cast<ImageListEventHandler*>(&handler))
        m_imageList.Add(*list);
    else if (auto* device = dynamic_cast<DeviceEventHandler*>(&handler))
        m_allDeviceEvents.Add(*device);
    else
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "A camera takes image event and device event handlers; register arrival, removal and "
                      "logging handlers with the system or an interface");
}

void CameraEvents::Register(DeviceEventHandler& handler, const std::string& eventName) {
    if (eventName.empty()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The device event name is empty");
    Named(eventName).Add(handler);
}

void CameraEvents::Register(ImageEventHandler& handler, uint64_t streamIndex) {
    // Stream 0 is the one stream a camera has here; index 1 already throws.
    if (streamIndex != 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX, "Camera " << m_serial << " has no stream " << streamIndex);
    m_image.Add(handler);
}

// The reference stays valid after the lock is released, because the registry lives behind a
// unique_ptr and names are not erased from the map.
HandlerRegistry<DeviceEventHandler>& CameraEvents::Named(const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto& slot = m_named[name];
    if (!slot) slot = std::make_unique<HandlerRegistry<DeviceEventHandler>>("a device event");
    return *slot;
}

// Searches the registries in a fixed order and removes the handler from a single one per call.
void CameraEvents::Unregister(EventHandler& handler) {
    if (m_image.Contains(handler)) return m_image.Remove(handler);
    if (m_imageList.Contains(handler)) return m_imageList.Remove(handler);
    if (m_allDeviceEvents.Contains(handler)) return m_allDeviceEvents.Remove(handler);
    HandlerRegistry<DeviceEventHandler>* holder = nullptr;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [name, registry] : m_named)
            if (registry->Contains(handler)) holder = registry.get();
    }
    if (holder) return holder->Remove(handler);
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "This handler is not registered with camera " << m_serial);
}

void CameraEvents::DeliverImage(const ImagePtr& image) {
    m_image.ForEach([&](ImageEventHandler& handler) { ImageEventDelivery::Deliver(handler, image); },
                    [&](const char* what) { ReportHandlerError(m_serial, "image event", what); });
    // Skips building a list nobody would receive; otherwise one list is shared by all the list
    // handlers.
    if (m_imageList.Empty()) return;
    ImageList list;
    list.Add(image);
    m_imageList.ForEach([&](ImageListEventHandler& handler) { ImageEventDelivery::Deliver(handler, list); },
                        [&](const char* what) { ReportHandlerError(m_serial, "image list event", what); });
}

// Looks the name up without creating a slot. A slot can outlive its last handler, so its registry
// must also be non-empty.
bool CameraEvents::WantsNamed(const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto it = m_named.find(name);
    return it != m_named.end() && !it->second->Empty();
}

void CameraEvents::DeliverDeviceEvent(const std::string& name, uint64_t eventId, const void* payload,
                                      size_t payloadSize, bool namedOnly) {
    const GenICam::gcstring eventName(name.c_str());
    auto deliver = [&](DeviceEventHandler& handler) {
        // Event data is stored in the handler before the callback, so that its getters already
        // answer for this event inside OnDeviceEvent.
        handler.SetDeviceEvent(eventId, eventName);
        handler.SetEventPayload(payload, payloadSize);
        handler.OnDeviceEvent(eventName);
    };
    auto onError = [&](const char* what) { ReportHandlerError(m_serial, "device event", what); };
    if (!namedOnly) m_allDeviceEvents.ForEach(deliver, onError);
    HandlerRegistry<DeviceEventHandler>* named = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_named.find(name);
        if (it != m_named.end()) named = it->second.get();
    }
    // Runs without m_mutex, so a callback may call WantsNamed or register for another name without
    // deadlocking on it.
    if (named) named->ForEach(deliver, onError);
}

}  // namespace Corvane::detail
