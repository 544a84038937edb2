// The update protocol with one virtual camera, through its node map: write the image in blocks
// into the inactive firmware slot (file UserFile1), read it back and compare, then reset the
// camera, wait for it to return and check the version it reports.
#pragma once

#include <memory>
#include <string>

#include "Corvane/Camera.h"
#include "FirmwareFile.h"
#include "Reporter.h"

namespace CorvUpdate::detail {

// Blocks of the camera's file-access buffer.
inline constexpr size_t kBlockSize = 1024;
// Progress steps for one camera: each block written, each block read back, the reboot.
int StepsFor(const FirmwareFile& image);

// Marks a camera as being updated for its lifetime; a second claim on the same camera fails.
class UpdateClaim {
public:
    explicit UpdateClaim(std::string serial);
    ~UpdateClaim();
    UpdateClaim(const UpdateClaim&) = delete;
    UpdateClaim& operator=(const UpdateClaim&) = delete;
    bool Held() const { return m_held; }

private:
    std::string m_serial;
    bool m_held = false;
};

struct UpdateTarget {
    std::shared_ptr<Corvane::Camera> camera;
    std::string serial;
    std::string model;
    std::string version;       // the firmware it runs now
    bool wasInitialized = false;  // by the program: it gets the camera back initialised
    bool initializedHere = false;  // by the updater: de-initialised again
    std::unique_ptr<UpdateClaim> claim;
};

// Claims the camera and reads what the checks need; returns the fault or "".
std::string PrepareTarget(const std::shared_ptr<Corvane::Camera>& camera, UpdateTarget& target);
// Gives the camera back in the state it was found (initialised or not).
void ReleaseTarget(UpdateTarget& target);

// Writes, verifies and switches; returns the fault or "". On any fault the camera keeps the
// firmware it had.
std::string UpdateCamera(UpdateTarget& target, const FirmwareFile& image, ProgressMeter& progress);

}  // namespace CorvUpdate::detail
