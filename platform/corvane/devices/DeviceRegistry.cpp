/*
 * Keeps the process's cameras and virtual interfaces and announces when a camera or an interface
 * comes or goes. A camera counts as present while its own flag is set and its interface is not in
 * the unplugged set, so the two can change independently. Plug, Unplug, Add and
 * SetInterfacePlugged change that state under m_mutex, release it and only then run the callbacks,
 * which therefore find the new state when they ask.
 */
#include "devices/DeviceRegistry.h"

#include <algorithm>
#include <atomic>

#include "core/Throw.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {
// Set only once construction has succeeded, so IfCreated can answer without starting it.
std::atomic<DeviceRegistry*> g_created{nullptr};
}  // namespace

DeviceRegistry& DeviceRegistry::Instance() {
    // Never destroyed: programs may hold cameras and nodes until the very end of the process.
    // A configuration that cannot be read throws here, and the next call tries again.
    static DeviceRegistry* registry = [] {
        auto* created = new DeviceRegistry();
        g_created = created;
        return created;
    }();
    return *registry;
}

DeviceRegistry* DeviceRegistry::IfCreated() { return g_created.load(); }

// The interfaces must be in place before the first Add, which looks them up by kind. They never
// change afterwards, which is why Interfaces and Add read them without the lock. A serial
// configured twice makes Add throw, and construction fails with it.
DeviceRegistry::DeviceRegistry() {
    m_interfaces = {{"GEV-VIRTUAL-0", "Virtual GigE Vision interface", "GigE"},
                    {"U3V-VIRTUAL-0", "Virtual USB3 Vision interface", "USB3"}};
    for (auto& [identity, kind] : ConfiguredCameras()) Add(identity, kind);
}

std::shared_ptr<VirtualCamera> DeviceRegistry::Add(CameraIdentity identity, const std::string& interfaceKind) {
    auto it = std::find_if(m_interfaces.begin(), m_interfaces.end(),
                           [&](const InterfaceIdentity& i) { return i.kind == interfaceKind; });
    if (it == m_interfaces.end()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No " << interfaceKind << " interface");
    identity.interfaceID = it->id;
    identity.interfaceKind = interfaceKind;
    if (interfaceKind == "GigE") {
        // 169.254.x.y, derived from the serial so it is stable across runs.
        const uint32_t host = static_cast<uint32_t>(std::hash<std::string>{}(identity.serialNumber) % 65000) + 256;
        // The remainder plus 256 runs from 256 to 65255, which keeps x between 1 and 254. A
        // remainder of 1000 gives 1256, which is 4 * 256 + 232, so x is 4 and y is 232.
        identity.ipAddress = (169u << 24) | (254u << 16) | host;
    }
    if (identity.deviceID.empty()) identity.deviceID = identity.serialNumber;
    auto camera = std::make_shared<VirtualCamera>(identity);
    {
        // Check and insertion share one lock, so two calls with the same serial cannot both
        // succeed; the loser's camera is dropped.
        std::lock_guard lock(m_mutex);
        if (FindEntry(identity.serialNumber))
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "A camera with serial " << identity.serialNumber << " exists");
        m_entries.push_back({camera, true});
    }
    Notify(camera, true);
    return camera;
}

// Call with m_mutex held, and use the result only while holding it: Add can grow m_entries and
// move the entries.
DeviceRegistry::Entry* DeviceRegistry::FindEntry(const std::string& serialNumber) {
    for (auto& entry : m_entries)
        if (entry.camera->Identity().serialNumber == serialNumber) return &entry;
    return nullptr;
}

const DeviceRegistry::Entry* DeviceRegistry::FindEntry(const std::string& serialNumber) const {
    return const_cast<DeviceRegistry*>(this)->FindEntry(serialNumber);
}

std::vector<std::shared_ptr<VirtualCamera>> DeviceRegistry::PluggedCameras(const std::string& interfaceID) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<VirtualCamera>> cameras;
    for (const auto& entry : m_entries)
        if (entry.plugged && !m_unpluggedInterfaces.count(entry.camera->Identity().interfaceID) &&
            (interfaceID.empty() || entry.camera->Identity().interfaceID == interfaceID))
            cameras.push_back(entry.camera);
    return cameras;
}

std::vector<std::shared_ptr<VirtualCamera>> DeviceRegistry::AllCameras() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<VirtualCamera>> cameras;
    for (const auto& entry : m_entries) cameras.push_back(entry.camera);
    return cameras;
}

std::shared_ptr<VirtualCamera> DeviceRegistry::Find(const std::string& serialNumber) const {
    std::lock_guard lock(m_mutex);
    const Entry* entry = FindEntry(serialNumber);
    return entry ? entry->camera : nullptr;
}

// Reports the camera's own flag alone: a camera plugged into a disabled interface gives true here
// yet is absent from PluggedCameras.
bool DeviceRegistry::IsPlugged(const std::string& serialNumber) const {
    std::lock_guard lock(m_mutex);
    const Entry* entry = FindEntry(serialNumber);
    return entry && entry->plugged;
}

void DeviceRegistry::Plug(const std::string& serialNumber) {
    std::shared_ptr<VirtualCamera> camera;
    {
        std::lock_guard lock(m_mutex);
        Entry* entry = FindEntry(serialNumber);
        if (!entry) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No virtual camera with serial " << serialNumber);
        if (entry->plugged) return;
        entry->plugged = true;
        // Into a disabled interface: it arrives when the interface comes back.
        if (m_unpluggedInterfaces.count(entry->camera->Identity().interfaceID)) return;
        camera = entry->camera;
    }
    // Comes before Notify, so that whoever hears of the arrival finds the power-up already done.
    camera->PowerUp();
    CORVANE_LOG(LOG_LEVEL_INFO, "Devices", "Camera " << serialNumber << " plugged in");
    Notify(camera, true);
}

void DeviceRegistry::Unplug(const std::string& serialNumber) {
    std::shared_ptr<VirtualCamera> camera;
    {
        std::lock_guard lock(m_mutex);
        Entry* entry = FindEntry(serialNumber);
        if (!entry) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No virtual camera with serial " << serialNumber);
        if (!entry->plugged) return;
        entry->plugged = false;
        camera = entry->camera;
    }
    CORVANE_LOG(LOG_LEVEL_INFO, "Devices", "Camera " << serialNumber << " unplugged");
    Notify(camera, false);
}

bool DeviceRegistry::IsInterfacePlugged(const std::string& interfaceID) const {
    std::lock_guard lock(m_mutex);
    return !m_unpluggedInterfaces.count(interfaceID);
}

// Shares its counter with AddListener, so an id is unique across both lists and RemoveListener can
// search both: after a camera listener with id 1, an interface listener gets 2.
int DeviceRegistry::AddInterfaceListener(InterfaceListener listener) {
    std::lock_guard lock(m_mutex);
    m_interfaceListeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void DeviceRegistry::SetInterfacePlugged(const std::string& interfaceID, bool plugged) {
    std::vector<std::shared_ptr<VirtualCamera>> affected;
    std::vector<InterfaceListener> listeners;
    {
        std::lock_guard lock(m_mutex);
        if (std::none_of(m_interfaces.begin(), m_interfaces.end(),
                         [&](const InterfaceIdentity& i) { return i.id == interfaceID; }))
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No virtual interface " << interfaceID);
        // Plugging in an interface that is not in the set, or unplugging one that is, changes
        // nothing and notifies nobody.
        if (plugged == !m_unpluggedInterfaces.count(interfaceID)) return;
        if (plugged)
            m_unpluggedInterfaces.erase(interfaceID);
        else
            m_unpluggedInterfaces.insert(interfaceID);
        // The cameras' own flags stay as they are, so the same ones return later. With A plugged
        // and B unplugged, taking the interface out and putting it back announces only A both
        // times.
        for (const auto& entry : m_entries)
            if (entry.plugged && entry.camera->Identity().interfaceID == interfaceID)
                affected.push_back(entry.camera);
        if (m_interfaceWatcher) listeners.push_back(m_interfaceWatcher);
        for (const auto& [id, listener] : m_interfaceListeners) listeners.push_back(listener);
    }
    CORVANE_LOG(LOG_LEVEL_INFO, "Devices", "Interface " << interfaceID << (plugged ? " plugged in" : " unplugged"));
    for (const auto& camera : affected) {
        if (plugged) camera->PowerUp();
        Notify(camera, plugged);
    }
    // Interface news follows the news of its cameras; the watcher's callback was copied first, so
    // it runs first.
    for (const auto& listener : listeners) listener(interfaceID, plugged);
}

int DeviceRegistry::AddListener(Listener listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

// An unknown id is ignored. A notification that has already copied the listeners still calls the
// removed one.
void DeviceRegistry::RemoveListener(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [&](const auto& l) { return l.first == id; });
    std::erase_if(m_interfaceListeners, [&](const auto& l) { return l.first == id; });
}

void DeviceRegistry::SetWatcher(Watcher devices, InterfaceListener interfaces) {
    std::lock_guard lock(m_mutex);
    m_watcher = std::move(devices);
    m_interfaceWatcher = std::move(interfaces);
}

void DeviceRegistry::Notify(const std::shared_ptr<VirtualCamera>& camera, bool plugged) {
    Watcher watcher;
    std::vector<Listener> listeners;
    {
        // The callbacks are copied here and called after the release: std::mutex is not recursive,
        // so one that called the registry under this lock could deadlock.
        std::lock_guard lock(m_mutex);
        watcher = m_watcher;
        for (const auto& [id, listener] : m_listeners) listeners.push_back(listener);
    }
    if (watcher) watcher(camera, plugged);
    for (const auto& listener : listeners) listener(camera->Configuration(), plugged);
}

}  // namespace Corvane::detail
