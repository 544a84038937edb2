#include "events/HandlerRegistry.h"

#include <cxxabi.h>

#include <algorithm>

#include "core/Throw.h"
#include "events/DeliveryGate.h"

namespace Corvane::detail {

namespace {
// The handler whose callback this thread is running for a delivery (innermost first).
thread_local const EventHandler* t_delivering = nullptr;

// Runs a cleanup when the scope ends, by return or by exception.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

class DeliveringScope {
public:
    explicit DeliveringScope(const EventHandler* handler) : m_previous(t_delivering) { t_delivering = handler; }
    ~DeliveringScope() { t_delivering = m_previous; }
    DeliveringScope(const DeliveringScope&) = delete;
    DeliveringScope& operator=(const DeliveringScope&) = delete;

private:
    const EventHandler* m_previous;
};
}  // namespace

HandlerRegistryBase::~HandlerRegistryBase() = default;

bool HandlerRegistryBase::DeliveringOnThisThread(const EventHandler* handler) noexcept {
    return handler != nullptr && t_delivering == handler;
}

// Errors are raised after the lock is released: raising logs, and logging reads registries.
void HandlerRegistryBase::Add(EventHandler& handler, void* typedHandler) {
    {
        std::lock_guard lock(m_mutex);
        const bool present = std::any_of(m_entries.begin(), m_entries.end(),
                                         [&](const auto& e) { return e->handler == &handler; });
        if (!present) {
            auto entry = std::make_shared<Entry>();
            entry->handler = &handler;
            entry->typed = typedHandler;
            m_entries.push_back(std::move(entry));
            handler.Joined(this);
            return;
        }
    }
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "This handler is already registered for " << m_name);
}

void HandlerRegistryBase::Detach(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& listed) {
    // The caller's reference may be the registry's own element, which the erase destroys.
    const std::shared_ptr<Entry> entry = listed;
    entry->removed = true;
    std::erase(m_entries, entry);
    const auto self = std::this_thread::get_id();
    // A handler that unregisters itself from inside its own callback must not wait for itself.
    m_idle.wait(lock, [&] {
        return std::all_of(entry->deliveringThreads.begin(), entry->deliveringThreads.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}

void HandlerRegistryBase::Remove(EventHandler& handler) {
    {
        std::unique_lock lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& e) { return e->handler == &handler; });
        if (it != m_entries.end()) {
            handler.Left(this);
            Detach(lock, *it);
            return;
        }
    }
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "This handler is not registered for " << m_name);
}

void HandlerRegistryBase::Forget(EventHandler& handler) noexcept {
    std::unique_lock lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& e) { return e->handler == &handler; });
    if (it != m_entries.end()) Detach(lock, *it);
}

void HandlerRegistryBase::Clear() noexcept {
    std::unique_lock lock(m_mutex);
    while (!m_entries.empty()) {
        auto entry = m_entries.back();
        entry->handler->Left(this);
        Detach(lock, entry);
    }
}

bool HandlerRegistryBase::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_entries.empty();
}

bool HandlerRegistryBase::Contains(const EventHandler& handler) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->handler == &handler; });
}

size_t HandlerRegistryBase::Size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void HandlerRegistryBase::DeliverEach(const std::function<void(void*)>& deliver,
                                      const std::function<void(const char*)>& onError) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot = m_entries;
    }
    const auto self = std::this_thread::get_id();
    for (const auto& entry : snapshot) {
        const DeliveryGate::Pass pass;
        if (!pass) return;  // the host is shutting down: nothing reaches user code any more
        {
            std::lock_guard lock(m_mutex);
            if (entry->removed) continue;
            entry->deliveringThreads.push_back(self);
        }
        // However the callback ends, this thread no longer delivers to the entry afterwards.
        const ScopeExit delivered([&] {
            {
                std::lock_guard lock(m_mutex);
                auto& threads = entry->deliveringThreads;
                threads.erase(std::find(threads.begin(), threads.end(), self));
            }
            m_idle.notify_all();
        });
        try {
            const DeliveringScope scope(entry->handler);
            deliver(entry->typed);
        } catch (const abi::__forced_unwind&) {
            throw;  // a thread being cancelled unwinds through here: let it
        } catch (const std::exception& e) {
            onError(e.what());
        } catch (...) {
            onError("unknown error");
        }
    }
}

}  // namespace Corvane::detail
