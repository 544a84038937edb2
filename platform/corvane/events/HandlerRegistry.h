// The handlers registered at one registration point (a system, an interface, a camera stream,
// the logger). Delivery never holds the registry's lock while a handler runs, and removing a
// handler waits for a callback in flight on it, so the handler may be destroyed right after.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Corvane/EventHandler.h"

namespace Corvane::detail {

class HandlerRegistryBase {
public:
    explicit HandlerRegistryBase(const char* name) : m_name(name) {}
    virtual ~HandlerRegistryBase();
    HandlerRegistryBase(const HandlerRegistryBase&) = delete;
    HandlerRegistryBase& operator=(const HandlerRegistryBase&) = delete;

    // Throws when the handler is registered here already.
    void Add(EventHandler& handler, void* typedHandler);
    // Throws when the handler is not registered here.
    void Remove(EventHandler& handler);
    // Drops the handler if present; used by a handler that is being destroyed.
    void Forget(EventHandler& handler) noexcept;
    void Clear() noexcept;
    bool Empty() const;
    bool Contains(const EventHandler& handler) const;
    size_t Size() const;
    // True while this thread is inside a callback of `handler` that a registry delivers.
    static bool DeliveringOnThisThread(const EventHandler* handler) noexcept;

protected:
    // Calls deliver(typedHandler) for every handler registered when delivery starts. An error
    // leaving a handler is reported to onError and does not stop delivery to the others.
    void DeliverEach(const std::function<void(void*)>& deliver,
                     const std::function<void(const char* what)>& onError);

private:
    struct Entry {
        EventHandler* handler = nullptr;
        void* typed = nullptr;
        bool removed = false;
        std::vector<std::thread::id> deliveringThreads;
    };
    void Detach(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& entry);

    const char* m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

template <class Handler>
class HandlerRegistry : public HandlerRegistryBase {
public:
    using HandlerRegistryBase::HandlerRegistryBase;
    ~HandlerRegistry() override { Clear(); }

    void Add(Handler& handler) { HandlerRegistryBase::Add(handler, &handler); }

    template <class Deliver, class OnError>
    void ForEach(Deliver&& deliver, OnError&& onError) {
        DeliverEach([&](void* typed) { deliver(*static_cast<Handler*>(typed)); }, onError);
    }
};

}  // namespace Corvane::detail
