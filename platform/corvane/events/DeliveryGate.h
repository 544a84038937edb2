// The gate every call from an SDK thread into user code passes. At process exit the host
// language closes it before its runtime goes away: from then on no SDK thread calls a
// handler, and Close returns only when the callbacks already running have returned.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Corvane::detail {

class DeliveryGate {
public:
    static DeliveryGate& Instance();

    // Closes the gate for good and waits for callbacks in flight on other threads.
    void Close();
    bool IsClosed() const;

    // One callback's passage: false (deliver nothing) once the gate is closed.
    class Pass {
    public:
        Pass();
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return m_open; }

    private:
        bool m_open;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    size_t m_inFlight = 0;
    bool m_closed = false;
};

}  // namespace Corvane::detail
