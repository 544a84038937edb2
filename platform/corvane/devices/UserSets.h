// The camera's user sets: the read-write settings saved under a UserSetSelector value (in the
// camera's flash: they outlive resets and unplugging), the factory set the Default selector
// names, and their file form for the file access.
#pragma once

#include <map>
#include <span>
#include <string>

#include "devices/DeviceMemory.h"
#include "devices/UserSetFile.h"

namespace Corvane::detail {

class UserSets {
public:
    UserSets(DeviceMemory& device, std::string modelName);

    // The registers hold the factory settings now (the camera is new): they become the Default set.
    void RememberFactory();
    // Registers into a set, and back (the Default set is the factory one). Apply throws
    // CORVANE_ERR_NOT_AVAILABLE for a set never saved.
    void Save(int set);
    void Apply(int set);
    // The set's file (empty while it was never saved).
    std::string Export(int set) const;
    // Replaces a set by a file's content; returns "" or what is wrong (the set unchanged).
    std::string Import(int set, std::span<const uint8_t> file);
    // Back to the state the camera left the factory in: never saved, no file.
    void Erase(int set);

private:
    UserSetValues Capture() const;

    DeviceMemory& m_device;
    const std::string m_modelName;
    UserSetValues m_factory;
    std::map<int, UserSetValues> m_sets;
};

}  // namespace Corvane::detail
