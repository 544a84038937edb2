/*
 * Runs one firmware update from arguments to exit code. The image is loaded and verified before
 * cameras are looked up, and the selected cameras are all claimed and checked before the first is
 * written, so a refusal at those stages changes no firmware. Cameras are then updated one after
 * another, sharing one progress meter. RunUpdate wraps this, turning exceptions into recorded
 * errors and clearing leftover error text after success.
 */
#include "UpdateRun.h"

#include <fnmatch.h>

#include <new>

#include "CameraUpdater.h"
#include "CommandLine.h"
#include "Corvane/Exception.h"
#include "FirmwareFile.h"
#include "Reporter.h"
#include "internal/CameraPlugging.h"

namespace CorvUpdate::detail {

namespace {
// Shell-style wildcards that must cover the whole name and respect case: "ab*" matches "abc" but
// not "xab" or "ABC".
bool MatchesModel(const std::string& pattern, const std::string& model) {
    return fnmatch(pattern.c_str(), model.c_str(), 0) == 0;
}

bool IsDowngrade(const std::string& current, const Format::Header& header) {
    uint32_t parts[3];
    // An unreadable version therefore needs --allow-downgrade.
    if (!ParseVersion(current, parts)) return true;  // unknown: treated as newer than anything
    const uint32_t next[3] = {header.major, header.minor, header.patch};
    // Compares major, then minor, then patch: an image 2.6.9 for a camera on 2.7.0 is a downgrade
    // because 6 < 7. Equal versions are not, so the same version can be installed again.
    return std::lexicographical_compare(next, next + 3, parts, parts + 3);
}

// The cameras the options name; returns the fault or "".
std::string SelectCameras(const UpdateOptions& options, const FirmwareFile& image,
                          std::vector<std::shared_ptr<Corvane::Camera>>& cameras) {
    // One snapshot serves both the bounds check and the access, so an index cannot go stale
    // between them.
    const auto plugged = Corvane::detail::PluggedCameras();
    if (options.serial) {
        for (const auto& camera : plugged)
            if (Corvane::detail::NameOf(*camera).serialNumber == *options.serial) cameras.push_back(camera);
        if (cameras.empty()) return "no camera with serial " + *options.serial + " is connected";
    } else if (options.index) {
        if (*options.index >= plugged.size())
            return "there is no camera " + std::to_string(*options.index) + "; " + std::to_string(plugged.size()) +
                   " camera(s) are connected";
        cameras.push_back(plugged[*options.index]);
    } else {
        // ParseCommandLine allows exactly one selection, so this branch means --all. Other models
        // are passed over here, whereas a camera named by serial or index is kept and refused
        // later with a wrong-model fault.
        for (const auto& camera : plugged)
            if (MatchesModel(image.header.modelPattern, Corvane::detail::NameOf(*camera).modelName)) cameras.push_back(camera);
        if (cameras.empty()) return "no connected camera is a '" + image.header.modelPattern + "'";
    }
    return {};
}

int Run(const std::string& program, const std::vector<std::string>& args) {
    UpdateOptions options;
    if (std::string fault = ParseCommandLine(args, options); !fault.empty()) return Fail(kUsage, fault);
    if (options.help) {
        Message(UsageText(program));
        return kSuccess;
    }

    FirmwareFile image;
    if (std::string fault = LoadFirmwareFile(options.file, image); !fault.empty()) return Fail(kFailed, fault);
    Message("Firmware image " + image.path + ": version " + image.header.VersionText() + " for '" +
            image.header.modelPattern + "', " + std::to_string(image.bytes.size()) + " bytes, signed with " +
            image.signer);

    std::vector<std::shared_ptr<Corvane::Camera>> cameras;
    if (std::string fault = SelectCameras(options, image, cameras); !fault.empty()) return Fail(kFailed, fault);

    // Every camera is claimed and checked before any is written.
    std::vector<UpdateTarget> targets(cameras.size());
    // Also reaches targets that were not prepared yet: if the second of three cameras fails, the
    // third is still default-constructed, so ReleaseTarget must accept an empty target.
    auto releaseAll = [&] {
        for (auto& target : targets) ReleaseTarget(target);
    };
    for (size_t i = 0; i < cameras.size(); ++i) {
        UpdateTarget& target = targets[i];
        std::string fault = PrepareTarget(cameras[i], target);
        // The checks run in order and the first fault stands, since model and version mean
        // something only once PrepareTarget has succeeded.
        if (fault.empty() && !MatchesModel(image.header.modelPattern, target.model))
            fault = "camera " + target.serial + " is a '" + target.model + "'; the image is made for '" +
                    image.header.modelPattern + "' (wrong model)";
        if (fault.empty() && !options.allowDowngrade && IsDowngrade(target.version, image.header))
            fault = "camera " + target.serial + " runs firmware " + target.version + "; version " +
                    image.header.VersionText() + " would be a downgrade (use --allow-downgrade to accept it)";
        if (!fault.empty()) {
            releaseAll();
            return Fail(kFailed, fault);
        }
    }

    // Placed after all checks, so a dry run reports the same refusals as a real one up to this
    // point.
    if (options.dryRun) {
        for (const auto& target : targets)
            Message("Dry run: camera " + target.serial + " would go from firmware " + target.version + " to " +
                    image.header.VersionText());
        releaseAll();
        return kSuccess;
    }

    // The total spans all cameras, so the percentage rises once over the run instead of restarting
    // for each.
    ProgressMeter progress(StepsFor(image) * static_cast<int>(targets.size()));
    Progress("Starting", 0, 0, StepsFor(image) * static_cast<int>(targets.size()));
    for (auto& target : targets) {
        const std::string from = target.version;
        Message("Updating camera " + target.serial + " from firmware " + from + " to " + image.header.VersionText());
        // The first fault ends the run: later cameras are left unwritten, and those already
        // updated keep the new firmware.
        if (std::string fault = UpdateCamera(target, image, progress); !fault.empty()) {
            releaseAll();
            return Fail(kFailed, fault);
        }
        Message("Camera " + target.serial + " now runs firmware " + target.version);
    }
    // Cameras are given back before 100 % is reported, so a caller that reacts to the end finds
    // them released.
    releaseAll();
    progress.Finish("Done");
    return kSuccess;
}
}  // namespace

int RunUpdate(const std::string& program, const std::vector<std::string>& args) {
    BeginRun();
    try {
        const int code = Run(program, args);
        if (code == kSuccess) BeginRun();  // nothing a nested refusal said outlives a success
        // bad_alloc must be caught ahead of std::exception, its base class, or its own message
        // would not be used.
        return code;
    } catch (const std::bad_alloc&) {
        return Fail(kFailed, "out of memory");
    } catch (const Corvane::Exception& e) {
        return Fail(kFailed, e.GetErrorMessage());
    } catch (const std::exception& e) {
        return Fail(kFailed, e.what());
    } catch (...) {
        return Fail(kFailed, "unexpected failure");
    }
}

}  // namespace CorvUpdate::detail
