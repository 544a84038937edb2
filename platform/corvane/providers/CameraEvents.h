// The event source of one camera, part of the provider seam: the event handlers registered on
// it and how its events reach them: every new frame to the image handlers of its stream, and
// the device's own events (exposure end, errors, test events) to device event handlers
// registered for all events or by name.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Corvane/EventHandler.h"
#include "Corvane/ImageEventHandler.h"
#include "events/HandlerRegistry.h"

namespace Corvane::detail {

class CameraEvents {
public:
    explicit CameraEvents(std::string serial);

    void Register(EventHandler& handler);
    void Register(DeviceEventHandler& handler, const std::string& eventName);
    void Register(ImageEventHandler& handler, uint64_t streamIndex);
    void Unregister(EventHandler& handler);

    bool WantsImages() const { return !m_image.Empty() || !m_imageList.Empty(); }
    // The image goes to every image handler, and as a one-image list to every image list
    // handler; they may keep it.
    void DeliverImage(const ImagePtr& image);
    // `namedOnly`: only to handlers registered for this event by name.
    void DeliverDeviceEvent(const std::string& name, uint64_t eventId, const void* payload, size_t payloadSize,
                            bool namedOnly = false);
    // Whether a handler is registered for this event by name.
    bool WantsNamed(const std::string& name);

private:
    HandlerRegistry<DeviceEventHandler>& Named(const std::string& name);

    const std::string m_serial;
    HandlerRegistry<ImageEventHandler> m_image{"image events"};
    // With one stream a list holds one image per frame; handlers receive it as a list event.
    HandlerRegistry<ImageListEventHandler> m_imageList{"image list events"};
    HandlerRegistry<DeviceEventHandler> m_allDeviceEvents{"device events"};
    std::mutex m_mutex;  // guards m_named
    std::map<std::string, std::unique_ptr<HandlerRegistry<DeviceEventHandler>>> m_named;
};

}  // namespace Corvane::detail
