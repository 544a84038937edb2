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
    // The device time of a steady-clock instant (0 for instants before the last reset).
    uint64_t ToDeviceNs(std::chrono::steady_clock::time_point when) const;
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
