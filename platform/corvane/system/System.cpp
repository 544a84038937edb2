#include "Corvane/SystemPtr.h"

#include "Corvane/CorvaneVersion.h"
#include "core/Throw.h"
#include "logging/Logger.h"
#include "devices/CameraDevice.h"
#include "system/SystemState.h"

namespace Corvane {

namespace {
// The one live system of the process; programs hold further shares through SystemPtr.
std::mutex g_instanceMutex;
std::shared_ptr<System> g_instance;
}  // namespace

namespace detail {

SystemState::SystemState() {
    // Until configurable virtual cameras exist: one monochrome and one colour camera.
    const CameraIdentity defaults[] = {
        {"21000001", "Virtual Mono Camera", "Tervolo", "VMC-21000001"},
        {"21000002", "Virtual Color Camera", "Tervolo", "VCC-21000002"},
    };
    for (const auto& identity : defaults)
        m_cameras.push_back(std::make_shared<Camera>(std::make_shared<CameraDevice>(identity)));
}

void SystemState::RequireLive(const char* operation) const {
    if (m_released)
        CORVANE_THROW(CORVANE_ERR_INVALID_HANDLE,
                      operation << " failed: this system was released; call System.GetInstance() again");
}

size_t SystemState::CamerasHeldOutside() const {
    size_t held = 0;
    for (const auto& camera : m_cameras)
        if (camera.use_count() > 1) ++held;
    return held;
}

}  // namespace detail

System::System() : m_state(std::make_unique<detail::SystemState>()) {
    CORVANE_LOG(LOG_LEVEL_INFO, "System", "System created with " << m_state->Cameras().size() << " camera(s)");
}
System::~System() = default;

detail::SystemState& System::State() { return *m_state; }

void System::StopEventDelivery() { detail::Logger::Instance().Shutdown(); }

SystemPtr System::GetInstance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) g_instance = std::make_shared<System>();
    return SystemPtr(std::static_pointer_cast<ISystem>(g_instance));
}

void System::ReleaseInstance() {
    std::lock_guard instanceLock(g_instanceMutex);
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("ReleaseInstance");
    if (const size_t held = m_state->CamerasHeldOutside())
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE,
                      "Cannot release the system: " << held
                          << " camera(s) are still held; clear every CameraList and drop every CameraPtr first");
    for (auto& camera : m_state->Cameras()) static_cast<CameraBase&>(*camera).Device().Invalidate();
    m_state->Cameras().clear();
    m_state->MarkReleased();
    CORVANE_LOG(LOG_LEVEL_INFO, "System", "System released");
    detail::Logger::Instance().Flush();
    m_state->systemHandlers.Clear();
    m_state->interfaceHandlers.Clear();
    detail::Logger::Instance().Handlers().Clear();
    if (g_instance.get() == this) g_instance.reset();
}

CameraList System::GetCameras(bool updateInterfaces, bool updateCameras) {
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("GetCameras");
    CameraList list;
    for (const auto& camera : m_state->Cameras()) list.Add(CameraPtr(camera));
    return list;
}

bool System::UpdateCameras(bool updateInterfaces) {
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("UpdateCameras");
    return false;
}

void System::RegisterEventHandler(EventHandler& handler) {
    m_state->RequireLive("RegisterEventHandler");
    if (!dynamic_cast<IInterfaceArrivalEventHandler*>(&handler) &&
        !dynamic_cast<IInterfaceRemovalEventHandler*>(&handler) &&
        !dynamic_cast<IDeviceArrivalEventHandler*>(&handler) && !dynamic_cast<IDeviceRemovalEventHandler*>(&handler))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "The system takes interface or device arrival and removal handlers only");
    m_state->systemHandlers.Add(handler);
}

void System::UnregisterEventHandler(EventHandler& handler) {
    m_state->RequireLive("UnregisterEventHandler");
    m_state->systemHandlers.Remove(handler);
}

void System::RegisterInterfaceEventHandler(EventHandler& handler, bool updateInterface) {
    m_state->RequireLive("RegisterInterfaceEventHandler");
    if (!dynamic_cast<IDeviceArrivalEventHandler*>(&handler) && !dynamic_cast<IDeviceRemovalEventHandler*>(&handler))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Interface event handlers must handle device arrival or removal");
    m_state->interfaceHandlers.Add(handler);
}

void System::UnregisterInterfaceEventHandler(EventHandler& handler) {
    m_state->RequireLive("UnregisterInterfaceEventHandler");
    m_state->interfaceHandlers.Remove(handler);
}

void System::RegisterLoggingEventHandler(LoggingEventHandler& handler) {
    m_state->RequireLive("RegisterLoggingEventHandler");
    detail::Logger::Instance().Handlers().Add(handler);
}

void System::UnregisterLoggingEventHandler(LoggingEventHandler& handler) {
    m_state->RequireLive("UnregisterLoggingEventHandler");
    detail::Logger::Instance().Handlers().Remove(handler);
}

void System::UnregisterAllLoggingEventHandlers() {
    m_state->RequireLive("UnregisterAllLoggingEventHandlers");
    detail::Logger::Instance().Handlers().Clear();
}

void System::SetLoggingEventPriorityLevel(CorvaneLogLevel level) {
    m_state->RequireLive("SetLoggingEventPriorityLevel");
    detail::Logger::Instance().SetLevel(level);
}

CorvaneLogLevel System::GetLoggingEventPriorityLevel() {
    m_state->RequireLive("GetLoggingEventPriorityLevel");
    return detail::Logger::Instance().Level();
}

bool System::IsInUse() {
    std::lock_guard lock(m_state->mutex);
    return m_state->CamerasHeldOutside() > 0;
}

LibraryVersion System::GetLibraryVersion() {
    LibraryVersion version;
    version.major = ORBEX_CORVANE_VERSION_MAJOR;
    version.minor = ORBEX_CORVANE_VERSION_MINOR;
    version.type = ORBEX_CORVANE_VERSION_TYPE;
    version.build = ORBEX_CORVANE_VERSION_BUILD;
    return version;
}

}  // namespace Corvane
