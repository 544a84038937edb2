// The SDK's cameras and interfaces, over every registered provider: one Camera object for each
// device a provider ever offered and one Interface object for each of its interfaces, made
// once and kept for the process's life, so that nothing a program still holds ever points at
// freed memory. It hears first of every arrival and removal: a removed camera is taken out of
// use before any handler is told.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvane/Camera.h"
#include "providers/CameraProvider.h"

namespace Corvane::detail {

class InterfaceObject;

class CameraDirectory {
public:
    // Made on first use; a provider that cannot start (a camera configuration that cannot be
    // read) throws here, and the next call tries again.
    static CameraDirectory& Instance();
    // The directory if it was ever made, else nullptr: for the exit path.
    static CameraDirectory* IfCreated();

    // The cameras present now, optionally only those of one interface, in the providers' order.
    std::vector<std::shared_ptr<Camera>> PluggedCameras(const std::string& interfaceID = "");
    std::vector<std::shared_ptr<Camera>> AllCameras();
    // Only the cameras that were ever handed out (nothing is made on the way out).
    std::vector<std::shared_ptr<Camera>> MadeCameras() const;

    const std::vector<std::shared_ptr<InterfaceObject>>& Interfaces();
    bool IsInterfacePlugged(const std::string& interfaceID) const;

    // Called after each change, without the directory's lock held.
    using Listener = std::function<void(const DeviceIdentity&, bool plugged)>;
    using InterfaceListener = std::function<void(const std::string& interfaceID, bool plugged)>;
    int AddListener(Listener listener);
    int AddInterfaceListener(InterfaceListener listener);
    void RemoveListener(int id);

private:
    CameraDirectory();
    std::shared_ptr<Camera> CameraFor(const std::shared_ptr<ProviderDevice>& device);
    void OnDevice(const std::shared_ptr<ProviderDevice>& device, bool plugged);
    void OnInterface(const std::string& interfaceID, bool plugged);

    mutable std::mutex m_mutex;
    std::map<const ProviderDevice*, std::shared_ptr<Camera>> m_cameras;
    std::once_flag m_interfacesMade;
    std::vector<std::shared_ptr<InterfaceObject>> m_interfaces;
    std::vector<std::pair<int, Listener>> m_listeners;
    std::vector<std::pair<int, InterfaceListener>> m_interfaceListeners;
    int m_nextListener = 1;
};

}  // namespace Corvane::detail
