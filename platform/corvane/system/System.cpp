/*
 * Gives programs the one live System of the process: cameras, interfaces, plug handlers, action
 * commands and logging settings. Cameras and interfaces belong to CameraDirectory and outlive a
 * System, which adds a SystemState with its handlers, node map, last enumeration and released
 * flag. Plug events go from the directory to the two listeners of SystemState and on to the
 * handlers. After ReleaseInstance, calls that go through RequireLive throw, and the next
 * GetInstance makes a new System. Where both locks are needed, g_instanceMutex is taken before the
 * state's mutex.
 */
#include "Corvane/SystemPtr.h"

#include "Corvane/CorvaneVersion.h"
#include "Corvane/TransportLayerDefs.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"
#include "system/CameraDevice.h"
#include "system/CameraDirectory.h"
#include "system/InterfaceObject.h"
#include "events/DeliveryGate.h"
#include "logging/Logger.h"
#include "system/SystemState.h"

namespace Corvane {

namespace {
// The one live system of the process; programs hold further shares through SystemPtr.
std::mutex g_instanceMutex;
std::shared_ptr<System> g_instance;

// Takes the length from the array's type, so the count given to tlSystem follows the table; a
// plain pointer does not compile.
template <size_t N>
constexpr size_t CountOf(const Virtual::RegisterSlot (&)[N]) {
    return N;
}
}  // namespace

namespace detail {

SystemState::SystemState()
    : tlSystem("TLSystem", Virtual::kTLSystemRegisters, CountOf(Virtual::kTLSystemRegisters),
               Virtual::kTLSystemRegisterSpaceSize, "TLSystem") {
    tlSystem.WriteText("TLVendorName", "Tervolo");
    tlSystem.WriteText("TLModelName", "Virtual transport layer");
    tlSystem.WriteText("TLID", "TERVOLO-VIRTUAL-TL");
    tlSystem.WriteText("TLVersion", "2.7.0.128");
    // Its interfaces are of more than one transport (GigE Vision and USB3 Vision).
    tlSystem.WriteInt("TLType", TLType_Mixed);
    auto& directory = CameraDirectory::Instance();
    for (const auto& camera : directory.PluggedCameras()) {
        // The cameras outlive the system, and an earlier ReleaseInstance may have invalidated
        // them; this brings the present ones back for the new system.
        camera->Device().Revalidate();
        // Filling lastSeen here makes the first UpdateCameras report a change only if the cameras
        // differ from those present now.
        lastSeen.insert(camera->Device().Identity().serialNumber);
    }
    m_listener = directory.AddListener(
        [this](const DeviceIdentity& identity, bool plugged) { OnPlugged(identity.serialNumber, plugged); });
    m_interfaceListener = directory.AddInterfaceListener(
        [this](const std::string& interfaceID, bool plugged) { OnInterfacePlugged(interfaceID, plugged); });
}

SystemState::~SystemState() {
    CameraDirectory::Instance().RemoveListener(m_listener);
    CameraDirectory::Instance().RemoveListener(m_interfaceListener);
}

void SystemState::OnInterfacePlugged(const std::string& interfaceID, bool plugged) {
    // The listeners stay registered until the destructor runs, which a SystemPtr held past the
    // release can put off; a released system passes nothing on meanwhile.
    if (m_released) return;
    systemHandlers.ForEach(
        [&](EventHandler& handler) {
            if (plugged) {
                if (auto* h = dynamic_cast<IInterfaceArrivalEventHandler*>(&handler)) h->OnInterfaceArrival(interfaceID);
            } else if (auto* h = dynamic_cast<IInterfaceRemovalEventHandler*>(&handler)) {
                h->OnInterfaceRemoval(interfaceID);
            }
        },
        [](const char* what) { CORVANE_LOG(LOG_LEVEL_ERROR, "Events", "An interface arrival/removal handler failed: " << what); });
}

void SystemState::OnPlugged(const std::string& serial, bool plugged) {
    if (m_released) return;
    const uint64_t number = SerialAsNumber(serial);
    auto onError = [](const char* what) { CORVANE_LOG(LOG_LEVEL_ERROR, "Events", "An arrival/removal handler failed: " << what); };
    // One function serves both registries. The casts choose by what a handler implements, so one
    // for interface events alone is passed over here, and one for arrivals alone hears no removal.
    auto deliver = [&](EventHandler& handler) {
        if (plugged) {
            if (auto* h = dynamic_cast<IDeviceArrivalEventHandler*>(&handler)) h->OnDeviceArrival(number);
        } else if (auto* h = dynamic_cast<IDeviceRemovalEventHandler*>(&handler)) {
            h->OnDeviceRemoval(number);
        }
    };
    systemHandlers.ForEach(deliver, onError);
    // These handlers were registered for all interfaces, and the directory already reports the
    // cameras of every interface, so one pass is enough.
    interfaceHandlers.ForEach(deliver, onError);
}

void SystemState::RequireLive(const char* operation) const {
    if (m_released)
        CORVANE_THROW(CORVANE_ERR_INVALID_HANDLE,
                      operation << " failed: this system was released; call System.GetInstance() again");
}

std::vector<std::string> SystemState::CamerasHeldOutside() const {
    std::vector<std::string> held;
    // Two shares are ours: the directory's and the copy in the vector AllCameras returns. Any
    // other share is the program's.
    for (const auto& camera : CameraDirectory::Instance().AllCameras())
        if (camera.use_count() > 2) held.push_back(camera->Device().Identity().serialNumber);
    return held;
}

}  // namespace detail

System::System() : System(std::make_unique<detail::SystemState>()) {}

// The state is made before the System because the ISystem base needs its node map. Bases are
// initialised before members, so state is still filled when the map is read and is moved into
// m_state afterwards.
System::System(std::unique_ptr<detail::SystemState> state) : ISystem(&state->tlSystem.Map()), m_state(std::move(state)) {
    CORVANE_LOG(LOG_LEVEL_INFO, "System", "System created");
}
System::~System() = default;

detail::SystemState& System::State() { return *m_state; }

void System::StopEventDelivery() {
    // No callback starts from now on; those running finish first.
    detail::DeliveryGate::Instance().Close();
    // IfCreated and MadeCameras keep the exit path from building a directory or cameras just to
    // stop them.
    if (auto* directory = detail::CameraDirectory::IfCreated())
        for (const auto& camera : directory->MadeCameras()) camera->Device().StopEventThreads();
    detail::Logger::Instance().Shutdown();
}

SystemPtr System::GetInstance() {
    std::lock_guard lock(g_instanceMutex);
    // If the constructor throws, g_instance stays empty and the next call tries again.
    if (!g_instance) g_instance = std::make_shared<System>();
    return SystemPtr(std::static_pointer_cast<ISystem>(g_instance));
}

// Refuses while the program holds a camera, and checks that before changing anything, so a refused
// release leaves the system working. The caller must keep its own SystemPtr during the call: the
// last line drops the process's share, while lock still refers to a mutex inside m_state.
void System::ReleaseInstance() {
    std::lock_guard instanceLock(g_instanceMutex);
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("ReleaseInstance");
    if (const auto held = m_state->CamerasHeldOutside(); !held.empty()) {
        std::string serials;
        for (const auto& serial : held) serials += (serials.empty() ? "" : ", ") + serial;
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE,
                      "Cannot release the system: " << held.size() << " camera(s) are still held (serial " << serials
                          << ") by a CameraList or a CameraPtr; call Clear() on every CameraList and drop (del) every "
                             "CameraPtr first");
    }
    for (const auto& camera : detail::CameraDirectory::Instance().AllCameras()) camera->Device().Invalidate();
    // From here the plug listeners return early and RequireLive throws; the handlers are cleared
    // only after that.
    m_state->MarkReleased();
    CORVANE_LOG(LOG_LEVEL_INFO, "System", "System released");
    // Flushed while the logging handlers are still registered; they are cleared a few lines on.
    detail::Logger::Instance().Flush();
    m_state->systemHandlers.Clear();
    m_state->interfaceHandlers.Clear();
    for (const auto& iface : detail::CameraDirectory::Instance().Interfaces()) iface->ClearHandlers();
    detail::Logger::Instance().Handlers().Clear();
    if (g_instance.get() == this) g_instance.reset();
}

InterfaceList System::GetInterfaces(bool updateInterface) {
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("GetInterfaces");
    if (updateInterface) UpdateInterfaceList();
    InterfaceList list;
    auto& directory = detail::CameraDirectory::Instance();
    // Interfaces() also holds the unplugged ones, which are kept once made, so each is checked.
    for (const auto& iface : directory.Interfaces())
        if (directory.IsInterfacePlugged(iface->Identity().id)) list.Add(InterfacePtr(iface));
    return list;
}

void System::UpdateInterfaceList() {
    // The list is read live from the providers, which follow plugging as it happens.
    m_state->RequireLive("UpdateInterfaceList");
}

void System::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                               unsigned long long actionTime, unsigned int* pResultSize,
                               ActionCommandResult results[]) {
    m_state->RequireLive("SendActionCommand");
    (void)actionTime;  // the virtual cameras keep no PTP time: a scheduled action runs at once
    // Broadcast appends, so the answers of all interfaces gather here and are reported once, with
    // one total. Interfaces that take no action commands are skipped, whereas
    // InterfaceObject::SendActionCommand throws for them.
    std::vector<ActionCommandResult> answers;
    for (const auto& iface : detail::CameraDirectory::Instance().Interfaces())
        if (iface->TakesActionCommands()) iface->Broadcast(deviceKey, groupKey, groupMask, answers);
    detail::ReportActionAnswers(answers, pResultSize, results);
}

CameraList System::GetCameras(bool updateInterfaces, bool updateCameras) {
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("GetCameras");
    // UpdateCameras locks the same mutex again, which works because it is a std::recursive_mutex.
    if (updateCameras) UpdateCameras(updateInterfaces);
    CameraList list;
    // The present cameras are filtered by lastSeen, so without an update a camera plugged in since
    // the last enumeration is left out.
    for (const auto& camera : detail::CameraDirectory::Instance().PluggedCameras())
        if (m_state->lastSeen.count(camera->Device().Identity().serialNumber)) list.Add(CameraPtr(camera));
    return list;
}

bool System::UpdateCameras(bool updateInterfaces) {
    std::lock_guard lock(m_state->mutex);
    m_state->RequireLive("UpdateCameras");
    std::set<std::string> seen;
    for (const auto& camera : detail::CameraDirectory::Instance().PluggedCameras())
        seen.insert(camera->Device().Identity().serialNumber);
    const bool changed = seen != m_state->lastSeen;
    m_state->lastSeen = std::move(seen);
    return changed;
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
    // Kept in one registry of the system instead of being added to each interface, so interfaces
    // that appear later are covered as well.
    m_state->interfaceHandlers.Add(handler);
}

void System::UnregisterInterfaceEventHandler(EventHandler& handler) {
    m_state->RequireLive("UnregisterInterfaceEventHandler");
    m_state->interfaceHandlers.Remove(handler);
}

void System::RegisterLoggingEventHandler(LoggingEventHandler& handler) {
    m_state->RequireLive("RegisterLoggingEventHandler");
    // Logging handlers live in the process's Logger, not in this system's state; ReleaseInstance
    // clears them.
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
    // Two shares are normal for a camera because AllCameras returns a copy of its list;
    // Interfaces() returns a reference, so one share is normal there.
    if (!m_state->CamerasHeldOutside().empty()) return true;
    // The process keeps one share of every interface; any other share is the program's.
    for (const auto& iface : detail::CameraDirectory::Instance().Interfaces())
        if (iface.use_count() > 1) return true;
    return false;
}

LibraryVersion System::GetLibraryVersion() {
    LibraryVersion version;
    version.major = ORBEX_CORVANE_VERSION_MAJOR;
    version.minor = ORBEX_CORVANE_VERSION_MINOR;
    version.type = ORBEX_CORVANE_VERSION_TYPE;
    version.build = ORBEX_CORVANE_VERSION_BUILD;
    return version;
}

// The map lives in this system's state, so the reference must not be used after the System is
// gone.
GenApi::INodeMap& System::GetTLNodeMap() const {
    m_state->RequireLive("GetTLNodeMap");
    return m_state->tlSystem.Map();
}

}  // namespace Corvane
