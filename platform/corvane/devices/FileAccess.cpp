#include "devices/FileAccess.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvUpdateFormat.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "devices/DeviceRegistry.h"
#include "devices/behaviour/EnumNames.h"
#include "logging/Logger.h"

namespace Corvane::detail {

const uint64_t FileAccess::kUserFileCapacity = CorvUpdate::Format::kMaxImageSize;

namespace {
// How long the camera stays away while it reboots.
constexpr auto kBootTime = std::chrono::milliseconds(30);

bool IsUserSetFile(int64_t file) {
    return file == FileSelector_UserSetDefault || file == FileSelector_UserSet0 || file == FileSelector_UserSet1;
}

// The user set a user-set file holds.
int UserSetOf(int64_t file) {
    switch (file) {
        case FileSelector_UserSet0: return UserSetSelector_UserSet0;
        case FileSelector_UserSet1: return UserSetSelector_UserSet1;
        default: return UserSetSelector_Default;
    }
}
}  // namespace

FileAccess::FileAccess(DeviceMemory& device, UserSets& userSets, std::string serialNumber, std::string modelName)
    : m_device(device),
      m_userSets(userSets),
      m_serialNumber(std::move(serialNumber)),
      m_modelName(std::move(modelName)) {
    // Factory firmware in slot A; its version is the description's power-up value.
    const auto& slot = m_device.Slot("DeviceFirmwareVersion");
    m_slots[0].version = slot.initialText ? slot.initialText : "";
}

FileAccess::~FileAccess() {
    if (m_reboot.joinable()) m_reboot.join();
}

bool FileAccess::Handles(std::string_view feature) {
    return feature == "FileOperationExecute" || feature == "DeviceReset" || feature == "FileSelector";
}

void FileAccess::OnWrite(std::string_view feature, bool streaming) {
    if (feature == "FileOperationExecute") {
        m_device.WriteInt("FileOperationExecute", 0);  // the command is done once acted on
        std::lock_guard lock(m_mutex);
        Execute(streaming);
    } else if (feature == "FileSelector") {
        std::lock_guard lock(m_mutex);
        ShowSize();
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

std::shared_ptr<const FileAccess::Bytes> FileAccess::Content(int64_t file) const {
    if (file == FileSelector_UserFile1) return m_userFile;
    if (!IsUserSetFile(file)) return std::make_shared<const Bytes>();
    const std::string text = m_userSets.Export(UserSetOf(file));
    return std::make_shared<const Bytes>(text.begin(), text.end());
}

uint64_t FileAccess::Capacity(int64_t file) const {
    return file == FileSelector_UserFile1 ? kUserFileCapacity : kUserSetFileCapacity;
}

void FileAccess::ShowSize() {
    const int64_t file = m_device.ReadInt("FileSelector");
    size_t size = 0;
    if (m_open != OpenMode::Closed && file == m_openFile)
        size = m_open == OpenMode::Write ? m_writing.size() : m_reading->size();
    else
        size = Content(file)->size();
    m_device.WriteInt("FileSize", static_cast<int64_t>(size));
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
    const int64_t file = m_device.ReadInt("FileSelector");
    const int64_t mode = m_device.ReadInt("FileOpenMode");
    if (file == FileSelector_SerialPort0) {
        CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber << ": SerialPort0 cannot be opened: "
                                                        << "the virtual camera has no serial port");
        return Finish(false, 0);
    }
    if (file != FileSelector_UserFile1 && !IsUserSetFile(file)) return Finish(false, 0);
    // One session at a time, and never while images flow.
    if (m_open != OpenMode::Closed || streaming) return Finish(false, 0);
    if (file == FileSelector_UserSetDefault && mode != FileOpenMode_Read) {
        CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber
                                                        << ": UserSetDefault holds the factory settings and is read-only");
        return Finish(false, 0);
    }
    m_openFile = file;
    if (mode == FileOpenMode_Read) {
        m_open = OpenMode::Read;
        m_reading = Content(file);
    } else {
        m_open = OpenMode::Write;
        m_writing = mode == FileOpenMode_ReadWrite ? *Content(file) : Bytes{};
        m_writeFailed = false;
        // A new image is on its way: the one armed before is no longer what the host wants.
        if (file == FileSelector_UserFile1) m_armed = false;
    }
    ShowSize();
    Finish(true, 0);
}

void FileAccess::Write() {
    if (m_open != OpenMode::Write) return Finish(false, 0);
    const int64_t offset = m_device.ReadInt("FileAccessOffset");
    const int64_t length = m_device.ReadInt("FileAccessLength");
    const auto& buffer = m_device.Slot("FileAccessBuffer");
    // A refused block spoils the session: its Close keeps the file as it was.
    if (offset < 0 || length < 0 || length > static_cast<int64_t>(buffer.length)) {
        m_writeFailed = true;
        return Finish(false, 0);
    }
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > Capacity(m_openFile)) {
        m_writeFailed = true;
        return Finish(false, 0, true);
    }
    const size_t end = static_cast<size_t>(offset + length);
    if (m_writing.size() < end) m_writing.resize(end);
    m_device.Space().DeviceRead(static_cast<int64_t>(buffer.address), m_writing.data() + offset, length);
    ShowSize();
    Finish(true, length);
}

void FileAccess::Read() {
    if (m_open == OpenMode::Closed) return Finish(false, 0);
    const int64_t offset = m_device.ReadInt("FileAccessOffset");
    const int64_t length = m_device.ReadInt("FileAccessLength");
    const auto& buffer = m_device.Slot("FileAccessBuffer");
    const Bytes& content = m_open == OpenMode::Write ? m_writing : *m_reading;
    if (offset < 0 || length < 0 || length > static_cast<int64_t>(buffer.length)) return Finish(false, 0);
    if (static_cast<uint64_t>(offset) > content.size()) return Finish(false, 0, true);
    const int64_t count = std::min<int64_t>(length, static_cast<int64_t>(content.size()) - offset);
    m_device.Space().DeviceWrite(static_cast<int64_t>(buffer.address), content.data() + offset, count);
    Finish(true, count);
}

void FileAccess::Close() {
    if (m_open == OpenMode::Closed) return Finish(false, 0);
    const bool wrote = m_open == OpenMode::Write;
    const int64_t file = m_openFile;
    Bytes written = std::move(m_writing);
    m_open = OpenMode::Closed;
    m_openFile = -1;
    m_reading.reset();
    m_writing.clear();
    if (!wrote) return Finish(true, 0);
    if (std::exchange(m_writeFailed, false)) {
        CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber << " keeps " << EnumSymbolic("FileSelector", file)
                                                        << " as it was: a write of the session was refused");
        ShowSize();
        return Finish(false, 0);
    }
    const auto size = static_cast<int64_t>(written.size());
    if (file == FileSelector_UserFile1) {
        m_userFile = std::make_shared<const Bytes>(std::move(written));
        ArmIfFirmware();
    } else {
        const std::string fault = m_userSets.Import(UserSetOf(file), written);
        if (!fault.empty()) {
            CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber << " keeps user set "
                                                            << EnumSymbolic("FileSelector", file)
                                                            << ": the written file is refused: " << fault);
            ShowSize();
            return Finish(false, 0);
        }
    }
    ShowSize();
    Finish(true, size);
}

void FileAccess::ArmIfFirmware() {
    // The camera boots only an image that is complete and meant for it; the host checks the
    // digest and the signature and reads the file back before it asks for the reset.
    const Bytes& image = *m_userFile;
    CorvUpdate::Format::Header header;
    const std::string fault = CorvUpdate::Format::ParseHeader(image.data(), image.size(), header);
    const bool looksLikeFirmware =
        image.size() >= sizeof CorvUpdate::Format::kMagic &&
        std::equal(std::begin(CorvUpdate::Format::kMagic), std::end(CorvUpdate::Format::kMagic), image.begin());
    if (!fault.empty() || fnmatch(header.modelPattern.c_str(), m_modelName.c_str(), 0) != 0) {
        // Data of the program's own; a firmware image that cannot boot here is worth a warning.
        if (looksLikeFirmware)
            CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_serialNumber
                                                            << " keeps UserFile1 as data; it will not boot it: "
                                                            << (fault.empty() ? "made for another model" : fault));
        return;
    }
    Inactive() = Slot{m_userFile, header.VersionText()};
    m_armed = true;
}

void FileAccess::Delete() {
    if (m_open != OpenMode::Closed) return Finish(false, 0);
    const int64_t file = m_device.ReadInt("FileSelector");
    if (file == FileSelector_UserFile1) {
        m_armed = false;
        m_userFile = std::make_shared<const Bytes>();
    } else if (file == FileSelector_UserSet0 || file == FileSelector_UserSet1) {
        m_userSets.Erase(UserSetOf(file));
    } else {
        return Finish(false, 0);  // the factory set is read-only; a serial port is no file
    }
    ShowSize();
    Finish(true, 0);
}

void FileAccess::PowerLoss() {
    std::lock_guard lock(m_mutex);
    m_open = OpenMode::Closed;
    m_openFile = -1;
    m_reading.reset();
    m_writing = Bytes{};
    m_armed = false;
}

void FileAccess::Reboot() {
    std::lock_guard lock(m_mutex);
    m_resetPending = true;
    // A running reboot thread takes the request: before the camera goes away it is absorbed,
    // once the camera is back it reboots again. (The thread may wait for the device lock this
    // write holds, so it is never joined here while it runs.)
    if (m_rebooting) return;
    if (m_reboot.joinable()) m_reboot.join();  // finished: joins at once
    m_rebooting = true;
    m_reboot = std::thread([this] { RebootLoop(); });
}

void FileAccess::RebootLoop() {
    for (;;) {
        try {
            // The camera goes away after acknowledging the command.
            std::this_thread::sleep_for(kBootTime);
            bool switchSlots = false;
            {
                std::lock_guard lock(m_mutex);
                switchSlots = m_armed;
                m_armed = false;
                m_resetPending = false;  // this reboot answers every request made so far
            }
            DeviceRegistry::Instance().Unplug(m_serialNumber);
            std::string version;
            {
                std::lock_guard lock(m_mutex);
                m_open = OpenMode::Closed;
                m_openFile = -1;
                m_reading.reset();
                m_writing = Bytes{};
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
        // A reset asked for once the camera was back (even by an arrival handler) is a new reboot.
        std::lock_guard lock(m_mutex);
        if (!m_resetPending) {
            m_rebooting = false;
            return;
        }
    }
}

}  // namespace Corvane::detail
