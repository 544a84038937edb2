// The camera's small file system, reached through the file-access features (FileSelector,
// FileOpenMode, FileOperationSelector, FileOperationExecute, FileAccessBuffer/Offset/Length;
// outcomes in FileOperationStatus and FileOperationResult, the selected file's size in FileSize).
//
// - UserSetDefault, UserSet0, UserSet1: the user sets in their file form (UserSetFile.h).
//   Writing one replaces the set when the file is closed, if it is sound and made for this
//   model; otherwise the close fails and the set stays as it was. UserSetDefault, the factory
//   set, is read-only. Delete returns a set to its state at the factory: never saved, an empty
//   file (UserSetLoad refuses it; at power-up the camera takes the factory settings instead).
// - UserFile1: a data file in flash (kept across resets and unplugging), at most
//   kUserFileCapacity bytes. It is also the way into the firmware slots, A and B: one is active
//   (the firmware the camera runs and reports in DeviceFirmwareVersion); when a write session
//   closes with a complete image for this model, the image goes to the other slot and is armed
//   for the next DeviceReset, in volatile memory. Any other content stays a plain data file.
//   Losing power (unplug) before the reset, or any failure, leaves the active slot running.
//   The reset reboots the camera: removal, then arrival, with the armed slot active.
// - SerialPort0: serial ports are not simulated; opening it fails.
//
// Writes go to a session copy that replaces the file only when it is closed: an unfinished
// session (a reset, unplugging) loses nothing, and neither does one in which a write was refused
// (past the capacity: Overflow): its Close fails and the file stays as it was. Open for Write starts from an
// empty file, ReadWrite from the file's content. One session at a time, never while streaming.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/DeviceMemory.h"
#include "devices/UserSets.h"

namespace Corvane::detail {

class FileAccess {
public:
    // The largest UserFile1: the largest firmware image the file format allows.
    static const uint64_t kUserFileCapacity;
    // The largest user-set file a session takes.
    static constexpr uint64_t kUserSetFileCapacity = 1u << 20;

    FileAccess(DeviceMemory& device, UserSets& userSets, std::string serialNumber, std::string modelName);
    ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Whether a write to this feature is the file access's to act on.
    static bool Handles(std::string_view feature);
    // Acts on a host write; the outcome goes to FileOperationStatus / FileOperationResult.
    void OnWrite(std::string_view feature, bool streaming);
    // The camera lost power: open files, unfinished writes and an armed image are gone; the
    // files and the slots stay.
    void PowerLoss();

private:
    using Bytes = std::vector<uint8_t>;
    struct Slot {
        std::shared_ptr<const Bytes> image;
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
    void RebootLoop();  // the reboot thread: one reboot per round while resets are pending
    void Finish(bool success, int64_t result, bool overflow = false);
    // The content of a file as it is stored now.
    std::shared_ptr<const Bytes> Content(int64_t file) const;
    uint64_t Capacity(int64_t file) const;
    void ShowSize();
    // A closed write of UserFile1: arms the content when it is a firmware image for this camera.
    void ArmIfFirmware();
    Slot& Inactive() { return m_slots[1 - m_active]; }

    DeviceMemory& m_device;
    UserSets& m_userSets;
    const std::string m_serialNumber;
    const std::string m_modelName;
    // Recursive: a node callback on a status register may start the next operation at once.
    std::recursive_mutex m_mutex;
    std::shared_ptr<const Bytes> m_userFile = std::make_shared<const Bytes>();
    Slot m_slots[2];
    int m_active = 0;
    OpenMode m_open = OpenMode::Closed;
    int64_t m_openFile = -1;                 // the FileSelector value of the open file
    std::shared_ptr<const Bytes> m_reading;  // a Read session's snapshot
    Bytes m_writing;                         // a write session's copy, stored at Close
    bool m_writeFailed = false;              // a write was refused: Close stores nothing
    bool m_armed = false;                    // the inactive slot boots at the next reset
    // Reset state, guarded by m_mutex: a reset asked for while the camera is still up (before it
    // goes away, or after it is back) is pending until the reboot thread takes it.
    bool m_rebooting = false;     // the reboot thread runs
    bool m_resetPending = false;  // a reset was asked for and not yet begun
    std::thread m_reboot;
};

}  // namespace Corvane::detail
