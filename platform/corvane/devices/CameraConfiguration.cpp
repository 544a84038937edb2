// Which virtual cameras exist. The environment variable CORVANE_VIRTUAL_CAMERAS names a JSON
// file:
//   {"cameras": [
//      {"serial": "30000001", "model": "Virtual Mono", "interface": "GigE",
//       "width": 2048, "height": 1536, "color": false, "playback": "/path/to/frames",
//       "lineTimeNs": 4630,
//       "deviceKey": 1, "groupKey": 1, "groupMask": 1},
//      ...]}
// Only "serial" is required; "interface" is "GigE" (default) or "USB3".
// Without the variable there are two cameras: a monochrome GigE camera and a colour USB3
// camera with a Bayer sensor.
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/Throw.h"
#include "devices/DeviceRegistry.h"

namespace Corvane::detail {

namespace {
CameraIdentity Describe(std::string serial, std::string model, bool color) {
    CameraIdentity id;
    id.serialNumber = std::move(serial);
    id.modelName = std::move(model);
    id.color = color;
    id.deviceID = id.serialNumber;
    return id;
}
}  // namespace

std::vector<std::pair<CameraIdentity, std::string>> ConfiguredCameras() {
    const char* path = std::getenv("CORVANE_VIRTUAL_CAMERAS");
    if (!path || !*path)
        return {{Describe("21000001", "Virtual Mono Camera", false), "GigE"},
                {Describe("21000002", "Virtual Color Camera", true), "USB3"}};
    std::ifstream file(path);
    if (!file)
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot read the camera configuration " << path
                                                                          << " (named by CORVANE_VIRTUAL_CAMERAS)");
    std::vector<std::pair<CameraIdentity, std::string>> cameras;
    try {
        const nlohmann::json config = nlohmann::json::parse(file);
        for (const auto& entry : config.at("cameras")) {
            CameraIdentity id = Describe(entry.at("serial").get<std::string>(),
                                         entry.value("model", std::string("Virtual Camera")),
                                         entry.value("color", false));
            id.vendorName = entry.value("vendor", id.vendorName);
            id.sensorWidth = entry.value("width", id.sensorWidth);
            id.sensorHeight = entry.value("height", id.sensorHeight);
            id.playbackFolder = entry.value("playback", std::string());
            id.lineTimeNs = entry.value("lineTimeNs", id.lineTimeNs);
            if (id.lineTimeNs == 0 || id.lineTimeNs > 1000000)
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": lineTimeNs must be between 1 and 1000000");
            id.deviceKey = entry.value("deviceKey", 0u);
            id.groupKey = entry.value("groupKey", 0u);
            id.groupMask = entry.value("groupMask", 0u);
            const std::string kind = entry.value("interface", std::string("GigE"));
            if (kind != "GigE" && kind != "USB3")
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": interface must be \"GigE\" or \"USB3\", not \"" << kind << "\"");
            if (id.sensorWidth < 64 || id.sensorHeight < 64 || id.sensorWidth > 16384 || id.sensorHeight > 16384)
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": sensor size must be between 64 and 16384 pixels");
            for (const auto& [other, otherKind] : cameras)
                if (other.serialNumber == id.serialNumber)
                    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Camera serial " << id.serialNumber << " is listed twice");
            cameras.emplace_back(std::move(id), kind);
        }
    } catch (const nlohmann::json::exception& e) {
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Camera configuration " << path << " is not valid: " << e.what());
    }
    return cameras;
}

}  // namespace Corvane::detail
