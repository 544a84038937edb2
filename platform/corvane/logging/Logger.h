// The SDK's log: platform code records what it does; records at or above the system's
// threshold reach the registered logging handlers on the logger's own delivery thread, so a
// handler never runs under a lock of the code that logged.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/LoggingEventHandler.h"
#include "events/HandlerRegistry.h"

namespace Corvane::detail {

class Logger {
public:
    static Logger& Instance();

    void SetLevel(CorvaneLogLevel level);
    CorvaneLogLevel Level() const;
    // True when a record of this priority would reach a handler; lets callers skip formatting.
    bool Enabled(CorvaneLogLevel priority) const;
    void Log(CorvaneLogLevel priority, const char* category, std::string message);

    HandlerRegistry<LoggingEventHandler>& Handlers() { return m_handlers; }

    // Delivers what is queued and stops the delivery thread (process exit).
    void Shutdown();
    // Waits until every record logged so far has been delivered.
    void Flush();

    ~Logger();

private:
    Logger();
    void Run();

    static constexpr size_t kMaxQueued = 10000;

    HandlerRegistry<LoggingEventHandler> m_handlers{"logging events"};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_drained;
    std::deque<std::shared_ptr<LoggingEventData>> m_queue;
    size_t m_dropped = 0;
    uint64_t m_logged = 0, m_delivered = 0;
    CorvaneLogLevel m_level = LOG_LEVEL_ERROR;
    bool m_stopping = false;
    bool m_delivering = false;
    std::thread m_thread;
};

// The calling thread's name and nested diagnostic context, carried by its log records.
void SetThreadName(std::string name);
const std::string& ThreadName();
class DiagnosticContext {
public:
    explicit DiagnosticContext(std::string context);
    ~DiagnosticContext();

private:
    std::string m_previous;
};

}  // namespace Corvane::detail

// CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Acquisition started on " << serial)
#define CORVANE_LOG(priority, category, streamed)                                       \
    do {                                                                                \
        auto& corvane_logger_ = ::Corvane::detail::Logger::Instance();                  \
        if (corvane_logger_.Enabled(priority)) {                                        \
            std::ostringstream corvane_log_text_;                                       \
            corvane_log_text_ << streamed;                                              \
            corvane_logger_.Log(priority, category, corvane_log_text_.str());           \
        }                                                                               \
    } while (false)
