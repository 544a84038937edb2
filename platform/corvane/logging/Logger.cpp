#include "logging/Logger.h"

#include "core/Throw.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <utility>

namespace Corvane::detail {

namespace {
thread_local std::string t_threadName;
thread_local std::string t_context;

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::ostringstream text;
    text << std::put_time(&utc, "%Y-%m-%d %H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis;
    return text.str();
}
// Every failure raised in the SDK is also a log record. Running off the end of a list and
// waiting in vain for an image are routine (iteration, polling loops), not errors.
void LogFailure(Error code, const std::string& message) noexcept {
    const bool routine = code == CORVANE_ERR_INVALID_INDEX || code == CORVANE_ERR_TIMEOUT;
    try {
        Logger::Instance().Log(routine ? LOG_LEVEL_DEBUG : LOG_LEVEL_ERROR, "Error", message);
    } catch (...) {
        // Out of memory while recording: the failure itself still reaches the caller.
    }
}

// Installed when the library loads, before any SDK call can fail.
[[maybe_unused]] const bool g_failuresLogged = (SetFailureListener(&LogFailure), true);
}  // namespace

void SetThreadName(std::string name) { t_threadName = std::move(name); }

const std::string& ThreadName() {
    if (t_threadName.empty()) {
        std::ostringstream id;
        id << "thread-" << std::this_thread::get_id();
        t_threadName = id.str();
    }
    return t_threadName;
}

DiagnosticContext::DiagnosticContext(std::string context) : m_previous(t_context) {
    t_context = m_previous.empty() ? std::move(context) : m_previous + " " + context;
}
DiagnosticContext::~DiagnosticContext() { t_context = m_previous; }

Logger& Logger::Instance() {
    static Logger logger;
    return logger;
}

Logger::Logger() : m_thread([this] { Run(); }) {}

Logger::~Logger() { Shutdown(); }

void Logger::SetLevel(CorvaneLogLevel level) {
    std::lock_guard lock(m_mutex);
    m_level = level;
}

CorvaneLogLevel Logger::Level() const {
    std::lock_guard lock(m_mutex);
    return m_level;
}

bool Logger::Enabled(CorvaneLogLevel priority) const {
    const CorvaneLogLevel level = Level();
    return level != LOG_LEVEL_OFF && priority <= level && !m_handlers.Empty();
}

void Logger::Log(CorvaneLogLevel priority, const char* category, std::string message) {
    if (!Enabled(priority)) return;
    auto record = std::make_shared<LoggingEventData>(category ? category : "Corvane", priority, Timestamp(),
                                                     t_context, ThreadName(), std::move(message));
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        if (m_queue.size() >= kMaxQueued) {
            // A handler slower than the log: keep the newest records, count the rest.
            m_queue.pop_front();
            ++m_dropped;
            ++m_delivered;  // handled, as far as Flush is concerned
        }
        m_queue.push_back(std::move(record));
        ++m_logged;
    }
    m_wake.notify_one();
}

void Logger::Run() {
    SetThreadName("Corvane-Logger");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty() || m_dropped > 0; });
        if (m_queue.empty() && m_dropped == 0 && m_stopping) break;
        if (m_dropped > 0) {
            const size_t dropped = std::exchange(m_dropped, 0);
            m_queue.push_back(std::make_shared<LoggingEventData>(
                "Logging", LOG_LEVEL_WARN, Timestamp(), "", ThreadName(),
                std::to_string(dropped) + " log record(s) dropped: a logging handler is slower than the log"));
            ++m_logged;
        }
        auto record = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        lock.unlock();
        m_handlers.ForEach([&](LoggingEventHandler& handler) { handler.OnLogEvent(LoggingEventDataPtr(record)); },
                           [](const char*) {
                               // A failing logging handler is not logged again: that would loop.
                           });
        lock.lock();
        m_delivering = false;
        ++m_delivered;
        m_drained.notify_all();
    }
    m_drained.notify_all();
}

void Logger::Flush() {
    if (std::this_thread::get_id() == m_thread.get_id()) return;
    std::unique_lock lock(m_mutex);
    // Records dropped so far are reported by one notice that is not queued yet: wait for it too.
    const uint64_t target = m_logged + (m_dropped > 0 ? 1 : 0);
    m_drained.wait(lock, [&] { return m_delivered >= target || m_stopping; });
}

void Logger::Shutdown() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id()) m_thread.join();
}

}  // namespace Corvane::detail
