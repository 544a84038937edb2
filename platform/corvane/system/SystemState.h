// What the system owns: its cameras, its logging threshold and whether it was released.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Corvane/CameraBase.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/EventHandler.h"
#include "events/HandlerRegistry.h"

namespace Corvane::detail {

class SystemState {
public:
    SystemState();

    // Throws once the system has been released: its handle is no longer valid.
    void RequireLive(const char* operation) const;
    bool Released() const { return m_released; }
    void MarkReleased() { m_released = true; }

    std::vector<std::shared_ptr<ICameraBase>>& Cameras() { return m_cameras; }
    // Cameras still shared with a program (through CameraPtr or a CameraList).
    size_t CamerasHeldOutside() const;

    // Interface arrival/removal and device arrival/removal handlers of the system itself, and
    // the device arrival/removal handlers it registers on every interface.
    HandlerRegistry<EventHandler> systemHandlers{"system events"};
    HandlerRegistry<EventHandler> interfaceHandlers{"interface events"};
    std::recursive_mutex mutex;

private:
    bool m_released = false;
    std::vector<std::shared_ptr<ICameraBase>> m_cameras;
};

}  // namespace Corvane::detail
