// A log record of the SDK.
#pragma once

#include <string>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

class CORVANE_API LoggingEventData {
public:
    virtual ~LoggingEventData();
    const char* GetCategoryName();
    const int GetPriority();
    const char* GetPriorityName();
    const char* GetTimestamp();
    const char* GetNDC();
    const char* GetThreadName();
    const char* GetLogMessage();

#ifndef SWIG
    LoggingEventData(std::string category, int priority, std::string timestamp, std::string ndc,
                     std::string threadName, std::string message);

private:
    std::string m_category, m_timestamp, m_ndc, m_threadName, m_message;
    int m_priority;
#endif
};

}  // namespace Corvane
