// A log record of the SDK.
#pragma once

#include <string>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

class CORVANE_API LoggingEventData {
public:
    // A record lives as long as a LoggingEventDataPtr to it.
    virtual ~LoggingEventData();
    // The part of the SDK that made the record, such as "Camera" or "System".
    const char* GetCategoryName();
    // The record's level (LOG_LEVEL_ constants; lower is more important).
    const int GetPriority();
    // The level's name, such as "INFO" or "ERROR".
    const char* GetPriorityName();
    // When the record was made, as local time text.
    const char* GetTimestamp();
    // The nested diagnostic context of the thread that made the record, or empty.
    const char* GetNDC();
    // The thread that made the record.
    const char* GetThreadName();
    // The message.
    const char* GetLogMessage();

#ifndef SWIG
    // A record with the given fields; made by the SDK.
    LoggingEventData(std::string category, int priority, std::string timestamp, std::string ndc,
                     std::string threadName, std::string message);

private:
    std::string m_category, m_timestamp, m_ndc, m_threadName, m_message;
    int m_priority;
#endif
};

}  // namespace Corvane
