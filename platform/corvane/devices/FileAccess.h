// The camera's file access and firmware slots. Two slots, A and B: one is active (the firmware
// the camera runs and reports in DeviceFirmwareVersion), the other receives a new image through
// the file-access features (FileSelector UserFile1). A complete, sound image written there is
// only armed for the next DeviceReset, in volatile memory: losing power (unplug) before the
// reset, or any failure, leaves the active slot running. The reset reboots the camera: removal,
// then arrival, with the armed slot active.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/DeviceMemory.h"

namespace Corvane::detail {

class FileAccess {
public:
    FileAccess(DeviceMemory& device, std::string serialNumber, std::string modelName);
    ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Whether a write to this feature is the file access's to act on.
    static bool Handles(std::string_view feature);
    // Acts on a host write; the outcome goes to FileOperationStatus / FileOperationResult.
    void OnWrite(std::string_view feature, bool streaming);
    // The camera lost power: open files and an armed image are gone; the slots stay.
    void PowerLoss();

private:
    struct Slot {
        std::vector<uint8_t> image;
        std::string version;
    };
    enum class OpenMode { Closed, Read, Write };

    void Execute(bool streaming);
    void Open(bool streaming);
    void Write();
    void Read();
    void Close();
    void Delete();
    void Reboot();
    void Finish(bool success, int64_t result, bool overflow = false);
    Slot& Inactive() { return m_slots[1 - m_active]; }

    DeviceMemory& m_device;
    const std::string m_serialNumber;
    const std::string m_modelName;
    // Recursive: a node callback on a status register may start the next operation at once.
    std::recursive_mutex m_mutex;
    Slot m_slots[2];
    int m_active = 0;
    OpenMode m_open = OpenMode::Closed;
    bool m_armed = false;  // the inactive slot boots at the next reset
    std::atomic<bool> m_rebooting{false};
    std::thread m_reboot;
};

}  // namespace Corvane::detail
