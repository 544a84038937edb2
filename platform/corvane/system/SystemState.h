// What the system owns: its handler registrations, its transport-layer node map, and whether
// it was released. The cameras themselves belong to the process (CameraDirectory).
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/EventHandler.h"
#include "devices/DeviceMemory.h"
#include "events/HandlerRegistry.h"

namespace Corvane::detail {

class SystemState {
public:
    SystemState();
    ~SystemState();

    // Throws once the system has been released: its handle is no longer valid.
    void RequireLive(const char* operation) const;
    bool Released() const { return m_released; }
    void MarkReleased() { m_released = true; }

    // Cameras still shared with a program (through CameraPtr or a CameraList).
    // Serial numbers of the cameras the program still holds (a CameraList or a CameraPtr).
    std::vector<std::string> CamerasHeldOutside() const;

    // Interface arrival/removal and device arrival/removal handlers of the system itself, and
    // the device arrival/removal handlers it registers on every interface.
    HandlerRegistry<EventHandler> systemHandlers{"system events"};
    HandlerRegistry<EventHandler> interfaceHandlers{"interface events"};
    DeviceMemory tlSystem;

    // Serial numbers seen by the last enumeration, to tell whether the list changed.
    std::set<std::string> lastSeen;
    std::recursive_mutex mutex;

private:
    void OnPlugged(const std::string& serial, bool plugged);
    void OnInterfacePlugged(const std::string& interfaceID, bool plugged);

    bool m_released = false;
    int m_listener = 0;
    int m_interfaceListener = 0;
};

}  // namespace Corvane::detail
