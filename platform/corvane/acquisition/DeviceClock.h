// The camera's own timestamp clock: nanoseconds since the camera was created (or last reset),
// independent of the host's wall clock. Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Corvane::detail {

class DeviceClock {
public:
    DeviceClock();
    uint64_t NowNs() const;
    // Starts counting from zero again (TimestampReset).
    void Reset();
    // Captures the current value and keeps it for LatchedNs (TimestampLatch).
    uint64_t Latch();
    uint64_t LatchedNs() const { return m_latched.load(); }

private:
    static int64_t SteadyNs();
    std::atomic<int64_t> m_origin;
    std::atomic<uint64_t> m_latched{0};
};

}  // namespace Corvane::detail
