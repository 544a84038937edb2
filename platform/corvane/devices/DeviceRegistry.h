// The virtual cameras of this process, as hardware would be: they exist independently of
// any system object, are plugged into one of the virtual interfaces, and can be plugged
// and unplugged while a program runs. Cameras are made once and kept for the process's life,
// so that nothing a program still holds ever points at freed memory.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devices/VirtualCamera.h"

namespace Corvane::detail {

class DeviceRegistry {
public:
    static DeviceRegistry& Instance();
    // The registry if it was ever created, else nullptr: for the exit path, which must not
    // read the camera configuration (and fail on it) only to stop what never started.
    static DeviceRegistry* IfCreated();

    const std::vector<InterfaceIdentity>& Interfaces() const { return m_interfaces; }
    // The cameras plugged in now, optionally only those of one interface.
    std::vector<std::shared_ptr<VirtualCamera>> PluggedCameras(const std::string& interfaceID = "") const;
    std::vector<std::shared_ptr<VirtualCamera>> AllCameras() const;
    std::shared_ptr<VirtualCamera> Find(const std::string& serialNumber) const;

    // Plugging changes what the next enumeration finds; listeners hear of it at once.
    void Plug(const std::string& serialNumber);
    void Unplug(const std::string& serialNumber);
    // A new camera, plugged into the interface of the given kind.
    std::shared_ptr<VirtualCamera> Add(CameraIdentity identity, const std::string& interfaceKind);
    bool IsPlugged(const std::string& serialNumber) const;

    // An interface taken out takes its cameras with it (each one's removal is delivered);
    // plugged back, the cameras that were plugged into it arrive again.
    void SetInterfacePlugged(const std::string& interfaceID, bool plugged);
    bool IsInterfacePlugged(const std::string& interfaceID) const;
    using InterfaceListener = std::function<void(const std::string& interfaceID, bool plugged)>;
    int AddInterfaceListener(InterfaceListener listener);

    // The SDK's watcher hears of each change first (it takes a removed camera out of use
    // before anyone is told), then the listeners.
    using Watcher = std::function<void(const std::shared_ptr<VirtualCamera>&, bool plugged)>;
    void SetWatcher(Watcher devices, InterfaceListener interfaces);

    // Called with (serial, plugged) after each change, without the registry's lock held.
    using Listener = std::function<void(const CameraIdentity&, bool plugged)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    DeviceRegistry();
    struct Entry {
        std::shared_ptr<VirtualCamera> camera;
        bool plugged = true;
    };
    void Notify(const std::shared_ptr<VirtualCamera>& camera, bool plugged);
    Entry* FindEntry(const std::string& serialNumber);
    const Entry* FindEntry(const std::string& serialNumber) const;

    mutable std::mutex m_mutex;
    std::vector<InterfaceIdentity> m_interfaces;
    std::vector<Entry> m_entries;
    std::vector<std::pair<int, Listener>> m_listeners;
    std::vector<std::pair<int, InterfaceListener>> m_interfaceListeners;
    std::set<std::string> m_unpluggedInterfaces;
    int m_nextListener = 1;
    Watcher m_watcher;
    InterfaceListener m_interfaceWatcher;
};

// Cameras from the file named by CORVANE_VIRTUAL_CAMERAS, or the built-in pair.
std::vector<std::pair<CameraIdentity, std::string>> ConfiguredCameras();
// The cameras a configuration text describes (source names it in errors), with their interface kinds.
std::vector<std::pair<CameraIdentity, std::string>> ParseCameraConfiguration(const std::string& text,
                                                                             const std::string& source);

}  // namespace Corvane::detail
