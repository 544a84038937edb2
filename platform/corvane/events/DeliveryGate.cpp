#include "events/DeliveryGate.h"

namespace Corvane::detail {

namespace {
// Callbacks this thread is inside: a callback that closes the gate must not wait for itself.
thread_local size_t t_ownPasses = 0;
}  // namespace

DeliveryGate& DeliveryGate::Instance() {
    static DeliveryGate* gate = new DeliveryGate;  // never destroyed: threads may pass during exit
    return *gate;
}

void DeliveryGate::Close() {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_idle.wait(lock, [&] { return m_inFlight == t_ownPasses; });
}

bool DeliveryGate::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

DeliveryGate::Pass::Pass() {
    DeliveryGate& gate = Instance();
    std::lock_guard lock(gate.m_mutex);
    m_open = !gate.m_closed;
    if (m_open) {
        ++gate.m_inFlight;
        ++t_ownPasses;
    }
}

DeliveryGate::Pass::~Pass() {
    if (!m_open) return;
    DeliveryGate& gate = Instance();
    {
        std::lock_guard lock(gate.m_mutex);
        --gate.m_inFlight;
        --t_ownPasses;
    }
    gate.m_idle.notify_all();
}

}  // namespace Corvane::detail
