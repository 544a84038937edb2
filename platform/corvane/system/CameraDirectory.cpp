/*
 * Maps the devices of all providers to the public camera objects, making each camera once and
 * handing out the same one from then on. On construction it subscribes to every provider; a plug
 * event first updates the camera's validity and then goes to the registered listeners. One mutex
 * guards the camera map and the listener lists, and it is released before listeners run.
 */
#include "system/CameraDirectory.h"

#include <atomic>

#include "providers/Providers.h"
#include "system/CameraDevice.h"
#include "system/InterfaceObject.h"

namespace Corvane::detail {

namespace {
std::atomic<CameraDirectory*> g_created{nullptr};
}  // namespace

CameraDirectory& CameraDirectory::Instance() {
    // Never destroyed: programs may hold cameras and nodes until the very end of the process.
    static CameraDirectory* directory = [] {
        auto* created = new CameraDirectory();
        // Published only after the constructor has finished, so IfCreated never returns a
        // directory that is still being built.
        g_created = created;
        return created;
    }();
    return *directory;
}

// Returns null until Instance has first completed. Callers can use it to look for a directory
// without creating one and subscribing to the providers.
CameraDirectory* CameraDirectory::IfCreated() { return g_created.load(); }

CameraDirectory::CameraDirectory() {
    for (CameraProvider* provider : Providers())
        provider->Watch([this](const std::shared_ptr<ProviderDevice>& device, bool plugged) { OnDevice(device, plugged); },
                        [this](const std::string& interfaceID, bool plugged) { OnInterface(interfaceID, plugged); });
}

// Looks the camera up by the device's address. The stored camera holds the device through a shared
// pointer, so that address cannot be reused by another device while the entry exists.
std::shared_ptr<Camera> CameraDirectory::CameraFor(const std::shared_ptr<ProviderDevice>& device) {
    std::lock_guard lock(m_mutex);
    auto& camera = m_cameras[device.get()];
    if (!camera) camera = std::make_shared<Camera>(std::make_shared<CameraDevice>(device));
    return camera;
}

std::vector<std::shared_ptr<Camera>> CameraDirectory::PluggedCameras(const std::string& interfaceID) {
    std::vector<std::shared_ptr<Camera>> cameras;
    for (CameraProvider* provider : Providers())
        for (const auto& device : provider->PluggedDevices(interfaceID)) cameras.push_back(CameraFor(device));
    return cameras;
}

std::vector<std::shared_ptr<Camera>> CameraDirectory::AllCameras() {
    std::vector<std::shared_ptr<Camera>> cameras;
    for (CameraProvider* provider : Providers())
        for (const auto& device : provider->AllDevices()) cameras.push_back(CameraFor(device));
    return cameras;
}

// Unlike AllCameras this creates nothing: it lists only cameras that a query or a plug event has
// already made.
std::vector<std::shared_ptr<Camera>> CameraDirectory::MadeCameras() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Camera>> cameras;
    for (const auto& [device, camera] : m_cameras) cameras.push_back(camera);
    return cameras;
}

const std::vector<std::shared_ptr<InterfaceObject>>& CameraDirectory::Interfaces() {
    // Made when first asked for: each one listens for its devices from then on.
    // A provider that fails here leaves nothing half made: the next call tries again.
    std::call_once(m_interfacesMade, [this] {
        std::vector<std::shared_ptr<InterfaceObject>> made;
        for (CameraProvider* provider : Providers())
            for (const auto& iface : provider->Interfaces())
                made.push_back(std::make_shared<InterfaceObject>(*provider, iface));
        // Assigned only once the whole list is built, so an exception on the way leaves
        // m_interfaces empty.
        m_interfaces = std::move(made);
    });
    return m_interfaces;
}

// The first provider that lists the ID gives the answer; an ID that no provider lists counts as
// unplugged.
bool CameraDirectory::IsInterfacePlugged(const std::string& interfaceID) const {
    for (CameraProvider* provider : Providers())
        for (const auto& iface : provider->Interfaces())
            if (iface->Identity().id == interfaceID) return provider->IsInterfacePlugged(interfaceID);
    return false;
}

int CameraDirectory::AddListener(Listener listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    // Device and interface listeners draw their ids from the same counter, so an id is unique
    // across both lists.
    return m_nextListener++;
}

int CameraDirectory::AddInterfaceListener(InterfaceListener listener) {
    std::lock_guard lock(m_mutex);
    m_interfaceListeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

// Takes an id from either Add method and searches both lists; an unknown id removes nothing.
void CameraDirectory::RemoveListener(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [&](const auto& l) { return l.first == id; });
    std::erase_if(m_interfaceListeners, [&](const auto& l) { return l.first == id; });
}

// The camera's state changes before listeners hear of it, so on removal they find a camera that is
// already invalid, and on return one that is valid again.
void CameraDirectory::OnDevice(const std::shared_ptr<ProviderDevice>& device, bool plugged) {
    const std::shared_ptr<Camera> camera = CameraFor(device);
    if (plugged)
        camera->Device().Revalidate();
    else
        camera->Device().Invalidate();
    // Listeners are called from a copy without the lock, so they may add or remove listeners
    // themselves. One that is removed during this pass can still be called once more.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, listener] : m_listeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) listener(device->Identity(), plugged);
}

void CameraDirectory::OnInterface(const std::string& interfaceID, bool plugged) {
    std::vector<InterfaceListener> listeners;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, listener] : m_interfaceListeners) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) listener(interfaceID, plugged);
}

}  // namespace Corvane::detail
