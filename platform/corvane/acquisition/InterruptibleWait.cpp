/*
 * Keeps one interrupt check for the whole process in an atomic, so threads can install and read it
 * without a lock.
 */
#include "acquisition/InterruptibleWait.h"

#include <atomic>

#include "Corvane/WaitInterruption.h"

namespace Corvane {

namespace {
std::atomic<WaitInterruptCheck> g_check{nullptr};
}

void SetWaitInterruptCheck(WaitInterruptCheck check) noexcept { g_check.store(check); }

namespace detail {
bool (*CurrentWaitInterruptCheck())() { return g_check.load(); }
}  // namespace detail

}  // namespace Corvane
