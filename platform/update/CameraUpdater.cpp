/*
 * Writes a firmware image to a camera through its file-access features, reads it back, resets the
 * camera and compares the version it then reports with the image's. A target goes through
 * PrepareTarget, UpdateCamera and ReleaseTarget in that order; ReleaseTarget is needed after a
 * failure too, since it gives back the claim and the camera's earlier state. Claims sit in one
 * process-wide set of serials, so a second target for the same camera is refused. Failures travel
 * inside as UpdateFault or Corvane::Exception and come out as text, where an empty string means
 * success.
 */
#include "CameraUpdater.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "Corvane/Exception.h"
#include "Corvane/GenApi/ICommand.h"
#include "Corvane/GenApi/IEnumeration.h"
#include "Corvane/GenApi/IInteger.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenApi/IRegister.h"
#include "Corvane/GenApi/IString.h"
#include "internal/CameraPlugging.h"

namespace CorvUpdate::detail {

namespace GenApi = Corvane::GenApi;

namespace {
std::mutex g_claimsMutex;
std::set<std::string> g_claims;

// How long a camera may take to go away and come back after its reset.
constexpr auto kResetTimeout = std::chrono::seconds(10);

// Carries a failure's text up to PrepareTarget or UpdateCamera, which catch it and return it as a
// message.
struct UpdateFault {
    std::string text;
};

template <typename Node>
Node& Feature(GenApi::INodeMap& map, const char* name) {
    // A dynamic_cast of null gives null, so a missing node and one of another type end in the same
    // fault.
    auto* node = dynamic_cast<Node*>(map.GetNode(name));
    if (!node) throw UpdateFault{std::string("the camera has no usable feature ") + name};
    return *node;
}

// One file operation; returns FileOperationResult, or throws when the camera reports failure.
int64_t Operation(GenApi::INodeMap& map, const char* operation) {
    // The selector decides what Execute runs, so it is set first. For reads and writes the callers
    // compare the result with the number of bytes they asked for.
    Feature<GenApi::IEnumeration>(map, "FileOperationSelector").FromString(operation);
    Feature<GenApi::ICommand>(map, "FileOperationExecute").Execute();
    const std::string status = Feature<GenApi::IEnumeration>(map, "FileOperationStatus").ToString().c_str();
    if (status != "Success") throw UpdateFault{std::string("the camera answered ") + status + " to file " + operation};
    return Feature<GenApi::IInteger>(map, "FileOperationResult").GetValue();
}

void OpenFirmwareFile(GenApi::INodeMap& map, const char* mode) {
    Feature<GenApi::IEnumeration>(map, "FileSelector").FromString("UserFile1");
    Feature<GenApi::IEnumeration>(map, "FileOpenMode").FromString(mode);
    try {
        Operation(map, "Open");
    } catch (const UpdateFault&) {
        throw UpdateFault{"the camera refuses to open its firmware slot (it is streaming or busy)"};
    }
}

// Removal and then arrival of one camera, as the registry reports them. The state is shared with
// the listener: a notification already under way may still reach it after the watch is gone.
class RebootWatch {
public:
    explicit RebootWatch(const std::string& serial) : m_state(std::make_shared<State>()) {
        m_listener = Corvane::detail::WatchPlugs(
            [state = m_state, serial](const std::string& serialNumber, bool plugged) {
                if (serialNumber != serial) return;
                std::lock_guard lock(state->mutex);
                if (!plugged) state->removed = true;
                // An arrival counts only after a removal, so a report that the camera is present
                // before it has left does not end the wait.
                if (plugged && state->removed) state->arrived = true;
                state->changed.notify_all();
            });
    }
    ~RebootWatch() { Corvane::detail::StopWatchingPlugs(m_listener); }
    RebootWatch(const RebootWatch&) = delete;
    RebootWatch& operator=(const RebootWatch&) = delete;
    bool WaitForReturn() {
        std::unique_lock lock(m_state->mutex);
        // The predicate is checked before waiting, so an arrival that came earlier still counts;
        // false means the time ran out.
        return m_state->changed.wait_for(lock, kResetTimeout, [this] { return m_state->arrived; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool removed = false, arrived = false;
    };
    std::shared_ptr<State> m_state;
    int m_listener = 0;
};

std::string ReadVersion(Corvane::Camera& camera) {
    return Feature<GenApi::IString>(camera.GetNodeMap(), "DeviceFirmwareVersion").GetValue().c_str();
}
}  // namespace

int StepsFor(const FirmwareFile& image) {
    const size_t blocks = (image.bytes.size() + kBlockSize - 1) / kBlockSize;
    // Each block is written once and verified once, and the reboot is one more step: an image one
    // byte longer than two blocks rounds up to 3 blocks and gives 7, an empty one gives 1.
    return static_cast<int>(2 * blocks + 1);
}

UpdateClaim::UpdateClaim(std::string serial) : m_serial(std::move(serial)) {
    std::lock_guard lock(g_claimsMutex);
    m_held = g_claims.insert(m_serial).second;
}

UpdateClaim::~UpdateClaim() {
    // A claim that was refused must not erase the entry of the one that holds the serial.
    if (!m_held) return;
    std::lock_guard lock(g_claimsMutex);
    g_claims.erase(m_serial);
}

// Returns an empty string when the camera is ready, else the reason. A failure can come after the
// claim is taken or the camera initialised; target records both, so ReleaseTarget can undo them.
std::string PrepareTarget(const std::shared_ptr<Corvane::Camera>& camera, UpdateTarget& target) {
    const auto name = Corvane::detail::NameOf(*camera);
    target.camera = camera;
    target.serial = name.serialNumber;
    target.model = name.modelName;
    target.claim = std::make_unique<UpdateClaim>(target.serial);
    if (!target.claim->Held()) return "camera " + target.serial + " is already being updated";
    try {
        if (camera->IsStreaming()) return "camera " + target.serial + " is streaming; stop the acquisition first";
        target.wasInitialized = camera->IsInitialized();
        if (!target.wasInitialized) {
            camera->Init();
            target.initializedHere = true;
        }
        target.version = ReadVersion(*camera);
    } catch (const Corvane::Exception& e) {
        return "camera " + target.serial + " cannot be reached: " + e.GetErrorMessage();
    } catch (const UpdateFault& fault) {
        return "camera " + target.serial + ": " + fault.text;
    }
    return {};
}

void ReleaseTarget(UpdateTarget& target) {
    try {
        if (target.camera && target.initializedHere && target.camera->IsInitialized()) target.camera->DeInit();
        if (target.camera && target.wasInitialized && target.camera->IsValid() && !target.camera->IsInitialized())
            target.camera->Init();  // back after its reboot, as the program had it
    } catch (const Corvane::Exception&) {
        // Gone meanwhile: nothing to give back.
    }
    // Outside the try, so the claim goes back even after a Corvane::Exception, and last, so that
    // no other update claims the camera before it is handed back.
    target.claim.reset();
}

std::string UpdateCamera(UpdateTarget& target, const FirmwareFile& image, ProgressMeter& progress) {
    Corvane::Camera& camera = *target.camera;
    const std::vector<uint8_t>& bytes = image.bytes;
    bool fileOpen = false;
    // The two flags tell the UpdateFault handler what to undo: an open file is closed, and a slot
    // that was written but not yet switched to is deleted.
    bool written = false;
    try {
        GenApi::INodeMap& map = camera.GetNodeMap();
        auto& offset = Feature<GenApi::IInteger>(map, "FileAccessOffset");
        auto& length = Feature<GenApi::IInteger>(map, "FileAccessLength");
        auto& buffer = Feature<GenApi::IRegister>(map, "FileAccessBuffer");
        if (buffer.GetLength() < static_cast<int64_t>(kBlockSize))
            throw UpdateFault{"the camera's file-access buffer is smaller than a block"};
        std::vector<uint8_t> block(static_cast<size_t>(buffer.GetLength()));

        OpenFirmwareFile(map, "Write");
        fileOpen = written = true;
        for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
            // The last block may be short: if 1 byte remains, n is 1. The rest of the block is
            // zeroed so that nothing of the previous one goes along.
            const size_t n = std::min(kBlockSize, bytes.size() - at);
            std::fill(block.begin(), block.end(), 0);
            std::memcpy(block.data(), bytes.data() + at, n);
            offset.SetValue(static_cast<int64_t>(at));
            length.SetValue(static_cast<int64_t>(n));
            buffer.Set(block.data(), static_cast<int64_t>(block.size()));
            if (Operation(map, "Write") != static_cast<int64_t>(n))
                throw UpdateFault{"the camera stored less than a block at offset " + std::to_string(at)};
            if (!progress.Step("Writing " + target.serial)) throw UpdateFault{"cancelled"};
        }
        // Cleared before Close, so a Close that fails is not tried again in the handler below;
        // written stays set, so the slot is still deleted.
        fileOpen = false;
        try {
            Operation(map, "Close");
        } catch (const UpdateFault&) {
            throw UpdateFault{"the camera rejects the written image"};
        }

        OpenFirmwareFile(map, "Read");
        fileOpen = true;
        for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
            const size_t n = std::min(kBlockSize, bytes.size() - at);
            offset.SetValue(static_cast<int64_t>(at));
            length.SetValue(static_cast<int64_t>(n));
            if (Operation(map, "Read") != static_cast<int64_t>(n))
                throw UpdateFault{"the camera returned less than a block at offset " + std::to_string(at)};
            // The last argument bypasses GenApi's node cache, so the comparison uses bytes from
            // the camera, not those put into the buffer earlier.
            buffer.Get(block.data(), static_cast<int64_t>(block.size()), false, true);
            if (std::memcmp(block.data(), bytes.data() + at, n) != 0)
                throw UpdateFault{"verification failed: the slot differs from the image at offset " + std::to_string(at)};
            if (!progress.Step("Verifying " + target.serial)) throw UpdateFault{"cancelled"};
        }
        fileOpen = false;
        Operation(map, "Close");

        // The written slot is armed; the reset switches to it.
        RebootWatch watch(target.serial);
        // The watch is made before this command so that a quick removal is not missed.
        Feature<GenApi::ICommand>(map, "DeviceReset").Execute();
        written = false;  // from here the camera owns the switch
        if (!watch.WaitForReturn())
            return "camera " + target.serial + " did not come back from its reset within " +
                   std::to_string(kResetTimeout.count()) + " s";
        camera.Init();
        const std::string version = ReadVersion(camera);
        // Done before the version check, so a camera that was not initialised at the start is left
        // that way whether or not the version matches.
        if (!target.wasInitialized) camera.DeInit();
        if (version != image.header.VersionText())
            return "camera " + target.serial + " reports firmware " + version + " after its reset, not " +
                   image.header.VersionText();
        // Replaced only once the camera reports the image's version; until then the failure texts
        // quote the one PrepareTarget read.
        target.version = version;
        progress.Step("Rebooted " + target.serial);
        return {};
    } catch (const UpdateFault& fault) {
        // Leave no half image armed or open behind.
        try {
            // Close comes before Delete, and errors here are swallowed so that the message still
            // names the first fault.
            GenApi::INodeMap& map = camera.GetNodeMap();
            if (fileOpen) Operation(map, "Close");
            if (written) Operation(map, "Delete");
        } catch (...) {
        }
        return "update of camera " + target.serial + " stopped: " + fault.text + "; it keeps firmware " + target.version;
    } catch (const Corvane::Exception& e) {
        return "update of camera " + target.serial + " interrupted: " + e.GetErrorMessage() +
               "; it keeps firmware " + target.version;
    }
}

}  // namespace CorvUpdate::detail
