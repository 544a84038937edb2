/*
 * Forwards the firmware updater's questions about plugged cameras to the one CameraDirectory and
 * cuts its DeviceIdentity down to serial number and model name.
 */
#include "internal/CameraPlugging.h"

#include <utility>

#include "system/CameraDevice.h"
#include "system/CameraDirectory.h"

namespace Corvane::detail {

std::vector<std::shared_ptr<Camera>> PluggedCameras() { return CameraDirectory::Instance().PluggedCameras(); }

CameraName NameOf(const Camera& camera) {
    const DeviceIdentity& identity = camera.Device().Identity();
    // Both strings are copied, so the result does not depend on the camera staying alive.
    return {identity.serialNumber, identity.modelName};
}

int WatchPlugs(PlugListener listener) {
    return CameraDirectory::Instance().AddListener(
        [listener = std::move(listener)](const DeviceIdentity& identity, bool plugged) {
            listener(identity.serialNumber, plugged);
        });
}

void StopWatchingPlugs(int id) { CameraDirectory::Instance().RemoveListener(id); }

}  // namespace Corvane::detail
