#include "acquisition/DeviceClock.h"

namespace Corvane::detail {

int64_t DeviceClock::SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DeviceClock::DeviceClock() : m_origin(SteadyNs()) {}

uint64_t DeviceClock::NowNs() const {
    // A reset racing with a reading may put the origin after the reading's "now"; never go negative.
    const int64_t elapsed = SteadyNs() - m_origin.load();
    return elapsed > 0 ? uint64_t(elapsed) : 0;
}

uint64_t DeviceClock::ToDeviceNs(std::chrono::steady_clock::time_point when) const {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    const int64_t elapsed = ns - m_origin.load();
    return elapsed > 0 ? uint64_t(elapsed) : 0;
}

void DeviceClock::Reset() { m_origin.store(SteadyNs()); }

uint64_t DeviceClock::Latch() {
    const uint64_t now = NowNs();
    m_latched.store(now);
    return now;
}

}  // namespace Corvane::detail
