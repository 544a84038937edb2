// Which virtual cameras exist. The environment variable CORVANE_VIRTUAL_CAMERAS names a JSON
// file:
//   {"cameras": [
//      {"serial": "30000001", "model": "Virtual Mono", "interface": "GigE",
//       "width": 2048, "height": 1536, "color": false, "playback": "/path/to/frames",
//       "lineTimeNs": 4630, "polarized": false,
//       "deviceKey": 1, "groupKey": 1, "groupMask": 1},
//      ...]}
// Only "serial" is required; "interface" is "GigE" (default) or "USB3".
// Without the variable there are two cameras: a monochrome GigE camera and a colour USB3
// camera with a Bayer sensor.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Throw.h"
#include "devices/DeviceRegistry.h"

namespace Corvane::detail {

namespace {

using Json = nlohmann::json;

// Fields not set here keep the defaults of CameraIdentity, such as the 1440 x 1080 sensor.
CameraIdentity Describe(std::string serial, std::string model, bool color) {
    CameraIdentity id;
    id.serialNumber = std::move(serial);
    id.modelName = std::move(model);
    id.color = color;
    // Taken from the member, because the parameter was moved from above.
    id.deviceID = id.serialNumber;
    return id;
}

// Throws a Corvane exception, not a JSON one, so the catch in ParseCameraConfiguration does not
// wrap it a second time. Being noreturn, it lets the checks below carry on without a return of
// their own.
[[noreturn]] void Refuse(const std::string& source, const std::string& reason) {
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Camera configuration " << source << " is not valid: " << reason);
}

// A serial names the camera everywhere (lists, files, messages): printable text only.
std::string Serial(const Json& entry, const std::string& source) {
    // A missing key throws a JSON exception, which ParseCameraConfiguration turns into a refusal.
    const Json& value = entry.at("serial");
    if (!value.is_string()) Refuse(source, "a serial must be a string, not " + value.dump());
    const std::string serial = value.get<std::string>();
    if (serial.empty()) Refuse(source, "a serial must not be empty");
    // Read as unsigned char, so the bytes of UTF-8 text above 0x7f pass; as negative chars they
    // would count as below 0x20.
    for (unsigned char c : serial)
        if (c < 0x20 || c == 0x7f) Refuse(source, "the serial " + value.dump() + " holds a control character");
    return serial;
}

// A whole number from 0 to max, or fallback when the key is absent.
uint64_t WholeNumber(const Json& entry, const char* key, uint64_t fallback, uint64_t max, const std::string& serial,
                     const std::string& source) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    // The type is tested before the value is read. -1, 2.5, 2048.0 and "2048" are all refused, as
    // none is stored as an unsigned integer.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > max)
        Refuse(source, "camera " + serial + ": " + key + " must be a whole number from 0 to " + std::to_string(max) +
                           ", not " + it->dump());
    return it->get<uint64_t>();
}

}  // namespace

// Returns each identity with its interface kind, in file order; id.interfaceKind is not set here,
// so the pair's second value is the one to read. The first bad entry throws and no partial list
// comes back, while an empty "cameras" list gives an empty result. `source` is used only in
// messages.
std::vector<std::pair<CameraIdentity, std::string>> ParseCameraConfiguration(const std::string& text,
                                                                             const std::string& source) {
    std::vector<std::pair<CameraIdentity, std::string>> cameras;
    try {
        const Json config = Json::parse(text);
        if (!config.is_object() || !config.contains("cameras") || !config.at("cameras").is_array())
            Refuse(source, "it must be an object whose \"cameras\" is a list");
        for (const auto& entry : config.at("cameras")) {
            if (!entry.is_object()) Refuse(source, "each camera must be an object, not " + entry.dump());
            const std::string serial = Serial(entry, source);
            // value() falls back only when the key is absent. A wrong type, such as "color":
            // "yes", throws and ends in the catch below.
            CameraIdentity id = Describe(serial, entry.value("model", std::string("Virtual Camera")),
                                         entry.value("color", false));
            id.vendorName = entry.value("vendor", id.vendorName);
            // Only the type and the 32-bit limit are checked here: a width of 50000 passes and is
            // refused by the sensor size check further down.
            id.sensorWidth = WholeNumber(entry, "width", id.sensorWidth, UINT32_MAX, serial, source);
            id.sensorHeight = WholeNumber(entry, "height", id.sensorHeight, UINT32_MAX, serial, source);
            id.playbackFolder = entry.value("playback", std::string());
            id.polarized = entry.value("polarized", false);
            id.lineTimeNs = WholeNumber(entry, "lineTimeNs", id.lineTimeNs, UINT64_MAX, serial, source);
            // The upper bound is 1 ms a row, about 1.08 s to read out 1080 rows.
            if (id.lineTimeNs == 0 || id.lineTimeNs > 1000000)
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": lineTimeNs must be between 1 and 1000000");
            // The limit of UINT32_MAX makes the narrowing casts lossless.
            id.deviceKey = static_cast<uint32_t>(WholeNumber(entry, "deviceKey", 0, UINT32_MAX, serial, source));
            id.groupKey = static_cast<uint32_t>(WholeNumber(entry, "groupKey", 0, UINT32_MAX, serial, source));
            id.groupMask = static_cast<uint32_t>(WholeNumber(entry, "groupMask", 0, UINT32_MAX, serial, source));
            const std::string kind = entry.value("interface", std::string("GigE"));
            if (kind != "GigE" && kind != "USB3")
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": interface must be \"GigE\" or \"USB3\", not \"" << kind << "\"");
            if (id.sensorWidth < 64 || id.sensorHeight < 64 || id.sensorWidth > 16384 || id.sensorHeight > 16384)
                CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                              "Camera " << id.serialNumber << ": sensor size must be between 64 and 16384 pixels");
            // Must run before the identity is moved into the list. Serials compare as text, so "1"
            // and "01" are two cameras.
            for (const auto& [other, otherKind] : cameras)
                if (other.serialNumber == id.serialNumber)
                    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Camera serial " << id.serialNumber << " is listed twice");
            cameras.emplace_back(std::move(id), kind);
        }
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, missing keys and wrong types all arrive here and leave with the library's
        // text as the reason.
        Refuse(source, e.what());
    }
    return cameras;
}

std::vector<std::pair<CameraIdentity, std::string>> ConfiguredCameras() {
    const char* path = std::getenv("CORVANE_VIRTUAL_CAMERAS");
    // An empty variable counts as unset.
    if (!path || !*path)
        return {{Describe("21000001", "Virtual Mono Camera", false), "GigE"},
                {Describe("21000002", "Virtual Color Camera", true), "USB3"}};
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // Covers a file that did not open. An empty file gets past this, since inserting nothing marks
    // only `text` as failed, and is then refused by the parser as invalid JSON.
    if (!file || file.bad())
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot read the camera configuration " << path
                                                                          << " (named by CORVANE_VIRTUAL_CAMERAS)");
    return ParseCameraConfiguration(text.str(), path);
}

}  // namespace Corvane::detail
