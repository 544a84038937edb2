// The cameras of the process as the firmware updater sees them: which are plugged in, what
// each one is, and when one leaves and comes back (its reboot after an update). Declared for
// the SDK's sibling libraries, which see the SDK library only through its public headers and
// the few declarations of this folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/Camera.h"
#include "Corvane/Export.h"

namespace Corvane::detail {

struct CameraName {
    std::string serialNumber;
    std::string modelName;
};

// The cameras plugged in now, in enumeration order.
CORVANE_INTERNAL_API std::vector<std::shared_ptr<Camera>> PluggedCameras();
CORVANE_INTERNAL_API CameraName NameOf(const Camera& camera);

// Called with (serial number, plugged) after each change, on the thread that made it; returns
// an id for StopWatchingPlugs. A call already under way may still arrive after the stop.
using PlugListener = std::function<void(const std::string& serialNumber, bool plugged)>;
CORVANE_INTERNAL_API int WatchPlugs(PlugListener listener);
CORVANE_INTERNAL_API void StopWatchingPlugs(int id);

}  // namespace Corvane::detail
