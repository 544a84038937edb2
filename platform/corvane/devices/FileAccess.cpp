#include "devices/FileAccess.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvUpdateFormat.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "devices/DeviceRegistry.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {
// The most the inactive slot takes: the largest image the file format allows.
constexpr uint64_t kSlotCapacity = CorvUpdate::Format::kMaxImageSize;
// How long the camera stays away while it reboots.
constexpr auto kBootTime = std::chrono::milliseconds(30);
}  // namespace

FileAccess::FileAccess(DeviceMemory& device, std::string serialNumber, std::string modelName)
    : m_device(device), m_serialNumber(std::move(serialNumber)), m_modelName(std::move(modelName)) {
    // Factory firmware in slot A; its version is the description's power-up value.
    const auto& slot = m_device.Slot("DeviceFirmwareVersion");
    m_slots[0].version = slot.initialText ? slot.initialText : "";
}

FileAccess::~FileAccess() {
    if (m_reboot.joinable()) m_reboot.join();
}

bool FileAccess::Handles(std::string_view feature) {
    return feature == "FileOperationExecute" || feature == "DeviceReset";
}

void FileAccess::OnWrite(std::string_view feature, bool streaming) {
    if (feature == "FileOperationExecute") {
        m_device.WriteInt("FileOperationExecute", 0);  // the command is done once acted on
        std::lock_guard lock(m_mutex);
        Execute(streaming);
    } else if (feature == "DeviceReset") {
        m_device.WriteInt("DeviceReset", 0);
        Reboot();
    }
}

void FileAccess::Finish(bool success, int64_t result, bool overflow) {
    m_device.WriteInt("FileOperationResult", result);
    m_device.WriteInt("FileOperationStatus", overflow  ? FileOperationStatus_Overflow
                                             : success ? FileOperationStatus_Success
                                                       : FileOperationStatus_Failure);
}

void FileAccess::Execute(bool streaming) {
    switch (m_device.ReadInt("FileOperationSelector")) {
        case FileOperationSelector_Open: return Open(streaming);
        case FileOperationSelector_Close: return Close();
        case FileOperationSelector_Read: return Read();
        case FileOperationSelector_Write: return Write();
        case FileOperationSelector_Delete: return Delete();
        default: return Finish(false, 0);
    }
}

void FileAccess::Open(bool streaming) {
    // Only the firmware file exists; one session at a time, and never while images flow.
    if (m_device.ReadInt("FileSelector") != FileSelector_UserFile1 || m_open != OpenMode::Closed || streaming)
        return Finish(false, 0);
    if (m_device.ReadInt("FileOpenMode") == FileOpenMode_Read) {
        m_open = OpenMode::Read;
    } else {
        // Writing starts a new image: whatever the inactive slot held is erased.
        m_open = OpenMode::Write;
        m_armed = false;
        Inactive() = Slot{};
    }
    m_device.WriteInt("FileSize", static_cast<int64_t>(Inactive().image.size()));
    Finish(true, 0);
}

void FileAccess::Write() {
    if (m_open != OpenMode::Write) return Finish(false, 0);
    const int64_t offset = m_device.ReadInt("FileAccessOffset");
    const int64_t length = m_device.ReadInt("FileAccessLength");
    const auto& buffer = m_device.Slot("FileAccessBuffer");
    if (offset < 0 || length < 0 || length > static_cast<int64_t>(buffer.length)) return Finish(false, 0);
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > kSlotCapacity) return Finish(false, 0, true);
    std::vector<uint8_t>& image = Inactive().image;
    const size_t end = static_cast<size_t>(offset + length);
    if (image.size() < end) image.resize(end);
    m_device.Space().DeviceRead(static_cast<int64_t>(buffer.address), image.data() + offset, length);
    m_device.WriteInt("FileSize", static_cast<int64_t>(image.size()));
    Finish(true, length);
}

void FileAccess::Read() {
    if (m_open == OpenMode::Closed) return Finish(false, 0);
    const int64_t offset = m_device.ReadInt("FileAccessOffset");
    const int64_t length = m_device.ReadInt("FileAccessLength");
    const auto& buffer = m_device.Slot("FileAccessBuffer");
    const std::vector<uint8_t>& image = Inactive().image;
    if (offset < 0 || length < 0 || length > static_cast<int64_t>(buffer.length)) return Finish(false, 0);
    if (static_cast<uint64_t>(offset) > image.size()) return Finish(false, 0, true);
    const int64_t count = std::min<int64_t>(length, static_cast<int64_t>(image.size()) - offset);
    m_device.Space().DeviceWrite(static_cast<int64_t>(buffer.address), image.data() + offset, count);
    Finish(true, count);
}

void FileAccess::Close() {
    if (m_open == OpenMode::Closed) return Finish(false, 0);
    const bool wrote = m_open == OpenMode::Write;
    m_open = OpenMode::Closed;
    if (!wrote) return Finish(true, 0);
    // The camera boots only an image that is complete and meant for it; the host checks the
    // digest and the signature and reads the slot back before it asks for the reset.
    Slot& slot = Inactive();
    CorvUpdate::Format::Header header;
    const std::string fault = CorvUpdate::Format::ParseHeader(slot.image.data(), slot.image.size(), header);
    if (!fault.empty() || fnmatch(header.modelPattern.c_str(), m_modelName.c_str(), 0) != 0) {
        CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber << " rejects the written firmware: "
                                                        << (fault.empty() ? "made for another model" : fault));
        slot = Slot{};
        return Finish(false, 0);
    }
    slot.version = header.VersionText();
    m_armed = true;
    Finish(true, static_cast<int64_t>(slot.image.size()));
}

void FileAccess::Delete() {
    if (m_open != OpenMode::Closed) return Finish(false, 0);
    m_armed = false;
    Inactive() = Slot{};
    m_device.WriteInt("FileSize", 0);
    Finish(true, 0);
}

void FileAccess::PowerLoss() {
    std::lock_guard lock(m_mutex);
    m_open = OpenMode::Closed;
    m_armed = false;
}

void FileAccess::Reboot() {
    std::lock_guard lock(m_mutex);
    // A reset already under way absorbs this one. (Its thread may wait for the device lock this
    // write holds, so it is never joined here while it runs.)
    if (m_rebooting) return;
    if (m_reboot.joinable()) m_reboot.join();  // finished: joins at once
    m_rebooting = true;
    // The camera goes away after acknowledging the command.
    m_reboot = std::thread([this] {
        try {
            std::this_thread::sleep_for(kBootTime);
            bool switchSlots = false;
            {
                std::lock_guard lock(m_mutex);
                switchSlots = m_armed;
                m_armed = false;
            }
            DeviceRegistry::Instance().Unplug(m_serialNumber);
            std::string version;
            {
                std::lock_guard lock(m_mutex);
                m_open = OpenMode::Closed;
                if (switchSlots) m_active = 1 - m_active;
                version = m_slots[m_active].version;
            }
            // Written unlocked: node callbacks may hear of it and call the camera again.
            m_device.WriteText("DeviceFirmwareVersion", version);
            CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << m_serialNumber << " reboots with firmware " << version);
            std::this_thread::sleep_for(kBootTime);
            DeviceRegistry::Instance().Plug(m_serialNumber);
        } catch (const Exception& e) {
            CORVANE_LOG(LOG_LEVEL_ERROR, "Camera", "Camera " << m_serialNumber << " reboot: " << e.GetErrorMessage());
        } catch (...) {
            CORVANE_LOG(LOG_LEVEL_ERROR, "Camera", "Camera " << m_serialNumber << " reboot failed");
        }
        m_rebooting = false;
    });
}

}  // namespace Corvane::detail
