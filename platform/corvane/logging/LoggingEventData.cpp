/*
 * Holds one log record as plain strings and a priority, filled once by the constructor and read
 * through getters by logging handlers. The logger builds the record on the thread that logs and
 * hands it to its delivery thread. The base of those handlers is defined here too and marks itself
 * as a logging event handler on construction.
 */
#include "Corvane/LoggingEventData.h"

#include "Corvane/LoggingEventHandler.h"

namespace Corvane {

namespace {
// A value outside the listed levels gives NOTSET instead of failing, since the priority arrives as
// a plain int.
const char* PriorityName(int priority) {
    switch (priority) {
        case LOG_LEVEL_OFF: return "OFF";
        case LOG_LEVEL_FATAL: return "FATAL";
        case LOG_LEVEL_ALERT: return "ALERT";
        case LOG_LEVEL_CRIT: return "CRIT";
        case LOG_LEVEL_ERROR: return "ERROR";
        case LOG_LEVEL_WARN: return "WARN";
        case LOG_LEVEL_NOTICE: return "NOTICE";
        case LOG_LEVEL_INFO: return "INFO";
        case LOG_LEVEL_DEBUG: return "DEBUG";
        default: return "NOTSET";
    }
}
}  // namespace

LoggingEventData::LoggingEventData(std::string category, int priority, std::string timestamp, std::string ndc,
                                   std::string threadName, std::string message)
    : m_category(std::move(category)),
      m_timestamp(std::move(timestamp)),
      m_ndc(std::move(ndc)),
      m_threadName(std::move(threadName)),
      m_message(std::move(message)),
      m_priority(priority) {}

LoggingEventData::~LoggingEventData() = default;

// Points into the record's own string, as the other text getters do: a handler that wants the text
// later must keep the record or copy the text.
const char* LoggingEventData::GetCategoryName() { return m_category.c_str(); }
const int LoggingEventData::GetPriority() { return m_priority; }
const char* LoggingEventData::GetPriorityName() { return PriorityName(m_priority); }
const char* LoggingEventData::GetTimestamp() { return m_timestamp.c_str(); }
const char* LoggingEventData::GetNDC() { return m_ndc.c_str(); }
const char* LoggingEventData::GetThreadName() { return m_threadName.c_str(); }
const char* LoggingEventData::GetLogMessage() { return m_message.c_str(); }

// EventHandler is a virtual base: the most-derived class constructs it, so the type is set here.
LoggingEventHandler::LoggingEventHandler() { SetEventType(CORVANE_EVENT_LOGGING_EVENT); }
LoggingEventHandler::~LoggingEventHandler() = default;

}  // namespace Corvane
