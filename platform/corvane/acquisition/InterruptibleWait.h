// Condition-variable waits that the host program may cut short (see Corvane/WaitInterruption.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Corvane::detail {

// The installed check, or nullptr.
bool (*CurrentWaitInterruptCheck())();

// Waits until ready() holds or timeoutMs passes (infinite = no limit), like
// condition_variable::wait_for with a predicate. With a check installed the wait runs in short
// slices and, between them, asks the check with the lock released; returns false on timeout,
// and reports an interruption through interrupted (the caller throws, after its own cleanup).
template <class Ready>
bool WaitInterruptibly(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t timeoutMs,
                       bool infinite, Ready ready, bool& interrupted) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(20);
    interrupted = false;
    auto* check = CurrentWaitInterruptCheck();
    if (!check) {
        if (infinite) {
            cv.wait(lock, ready);
            return true;
        }
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    const auto deadline = infinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const Clock::duration slice = infinite ? Clock::duration(kSlice) : std::min<Clock::duration>(kSlice, deadline - now);
        if (cv.wait_for(lock, slice, ready)) return true;
        if (Clock::now() >= deadline) return ready();
        lock.unlock();
        const bool stop = check();
        lock.lock();
        if (stop) {
            interrupted = true;
            return false;
        }
    }
    return true;
}

}  // namespace Corvane::detail
