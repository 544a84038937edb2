// The handler that receives the SDK's log records.
#pragma once

#include "Corvane/EventHandler.h"
#include "Corvane/LoggingEventDataPtr.h"

namespace Corvane {

class CORVANE_API ILoggingEventHandler : public virtual EventHandler {
public:
    virtual ~ILoggingEventHandler() {}
    virtual void OnLogEvent(LoggingEventDataPtr eventPtr) = 0;
};

class CORVANE_API LoggingEventHandler : public ILoggingEventHandler {
public:
    LoggingEventHandler();
    virtual ~LoggingEventHandler();
    virtual void OnLogEvent(LoggingEventDataPtr eventPtr) = 0;
};

}  // namespace Corvane
