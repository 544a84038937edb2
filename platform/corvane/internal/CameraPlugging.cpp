#include "internal/CameraPlugging.h"

#include <utility>

#include "devices/DeviceRegistry.h"

namespace Corvane::detail {

std::vector<std::shared_ptr<Camera>> PluggedCameras() { return DeviceRegistry::Instance().PluggedCameras(); }

CameraName NameOf(const Camera& camera) {
    const CameraIdentity& identity = camera.Device().Identity();
    return {identity.serialNumber, identity.modelName};
}

int WatchPlugs(PlugListener listener) {
    return DeviceRegistry::Instance().AddListener(
        [listener = std::move(listener)](const CameraIdentity& identity, bool plugged) {
            listener(identity.serialNumber, plugged);
        });
}

void StopWatchingPlugs(int id) { DeviceRegistry::Instance().RemoveListener(id); }

}  // namespace Corvane::detail
