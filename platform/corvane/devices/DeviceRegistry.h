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

#include "Corvane/Camera.h"
#include "devices/CameraDevice.h"

namespace Corvane::detail {

struct InterfaceIdentity {
    std::string id;           // "GEV-VIRTUAL-0", "U3V-VIRTUAL-0"
    std::string displayName;
    std::string kind;         // "GigE" or "USB3"
};

class DeviceRegistry {
public:
    static DeviceRegistry& Instance();
    // The registry if it was ever created, else nullptr: for the exit path, which must not
    // read the camera configuration (and fail on it) only to stop what never started.
    static DeviceRegistry* IfCreated();

    const std::vector<InterfaceIdentity>& Interfaces() const { return m_interfaces; }
    // The cameras plugged in now, optionally only those of one interface.
    std::vector<std::shared_ptr<Camera>> PluggedCameras(const std::string& interfaceID = "") const;
    std::vector<std::shared_ptr<Camera>> AllCameras() const;
    std::shared_ptr<Camera> Find(const std::string& serialNumber) const;

    // Plugging changes what the next enumeration finds; listeners hear of it at once.
    void Plug(const std::string& serialNumber);
    void Unplug(const std::string& serialNumber);
    // A new camera, plugged into the interface of the given kind.
    std::shared_ptr<Camera> Add(CameraIdentity identity, const std::string& interfaceKind);
    bool IsPlugged(const std::string& serialNumber) const;

    // An interface taken out takes its cameras with it (each one's removal is delivered);
    // plugged back, the cameras that were plugged into it arrive again.
    void SetInterfacePlugged(const std::string& interfaceID, bool plugged);
    bool IsInterfacePlugged(const std::string& interfaceID) const;
    using InterfaceListener = std::function<void(const std::string& interfaceID, bool plugged)>;
    int AddInterfaceListener(InterfaceListener listener);

    // Called with (serial, plugged) after each change, without the registry's lock held.
    using Listener = std::function<void(const CameraIdentity&, bool plugged)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    DeviceRegistry();
    struct Entry {
        std::shared_ptr<Camera> camera;
        bool plugged = true;
    };
    void Notify(const CameraIdentity& identity, bool plugged);
    Entry* FindEntry(const std::string& serialNumber);
    const Entry* FindEntry(const std::string& serialNumber) const;

    mutable std::mutex m_mutex;
    std::vector<InterfaceIdentity> m_interfaces;
    std::vector<Entry> m_entries;
    std::vector<std::pair<int, Listener>> m_listeners;
    std::vector<std::pair<int, InterfaceListener>> m_interfaceListeners;
    std::set<std::string> m_unpluggedInterfaces;
    int m_nextListener = 1;
};

// Cameras from the file named by CORVANE_VIRTUAL_CAMERAS, or the built-in pair.
std::vector<std::pair<CameraIdentity, std::string>> ConfiguredCameras();
// The cameras a configuration text describes (source names it in errors), with their interface kinds.
std::vector<std::pair<CameraIdentity, std::string>> ParseCameraConfiguration(const std::string& text,
                                                                             const std::string& source);

}  // namespace Corvane::detail
