#include "core/Throw.h"

#include <atomic>

namespace Corvane::detail {

namespace {
// Constant-initialised, so a listener installed by another file's static initialiser is never
// overwritten by this one's.
std::atomic<FailureListener> g_failureListener{nullptr};
}  // namespace

void SetFailureListener(FailureListener listener) noexcept { g_failureListener.store(listener); }

void ReportFailure(Error code, const std::string& message) noexcept {
    if (const FailureListener listener = g_failureListener.load()) listener(code, message);
}

}  // namespace Corvane::detail
