// libCorvUpdate's entry points. Nothing is thrown out of them: every failure is a non-zero
// result with its text in GetErrorMessage().
#include <cstdlib>

#include "CommandLine.h"
#include "Corvane/CorvUpdate.h"
#include "Reporter.h"
#include "UpdateRun.h"

namespace CorvUpdate {

namespace {
constexpr const char* kProgram = "CorvUpdate";

// The last resort when even reporting fails (out of memory): the code alone.
int FailQuietly(detail::ExitCode code, const char* text) noexcept {
    try {
        return detail::Fail(code, text);
    } catch (...) {
        return code;
    }
}
}  // namespace

int UpdateFirmwareConsole(int argc, char** argv) {
    try {
        std::vector<std::string> args;
        for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
        const std::string program = argv && argc > 0 && argv[0] && *argv[0] ? argv[0] : kProgram;
        if (argc <= 0) {
            detail::BeginRun();
            return detail::Fail(detail::kUsage, "no arguments: the first names the program (see -h)");
        }
        return detail::RunUpdate(program, args);
    } catch (...) {
        return FailQuietly(detail::kFailed, "out of memory");
    }
}

int UpdateFirmwareGUI(std::string args) {
    try {
        // This build has no window of its own: with a display the same update runs, reporting
        // through the callbacks; without one there is nothing to show it on.
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!x11 || !*x11) && (!wayland || !*wayland)) {
            detail::BeginRun();
            return detail::Fail(detail::kNoDisplay,
                                "no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set); use "
                                "UpdateFirmwareConsole instead");
        }
        return detail::RunUpdate(kProgram, detail::SplitArguments(args));
    } catch (...) {
        return FailQuietly(detail::kFailed, "out of memory");
    }
}

int UpdateFirmware(std::vector<std::string> args) { return detail::RunUpdate(kProgram, args); }

void SetMessageCallback(UpdatorMessageCallback callback) { detail::InstallMessageCallback(callback); }

void SetProgressCallback(UpdatorProgressCallback callback) { detail::InstallProgressCallback(callback); }

const char* GetErrorMessage() { return detail::LastError(); }

}  // namespace CorvUpdate
