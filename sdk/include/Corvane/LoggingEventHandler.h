// The handler that receives the SDK's log records.
#pragma once

#include "Corvane/EventHandler.h"
#include "Corvane/LoggingEventDataPtr.h"

namespace Corvane {

class CORVANE_API ILoggingEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~ILoggingEventHandler() {}
    // Called with each log record at or above the system's priority level, in the order they were
    // made.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param eventPtr  The record.
    virtual void OnLogEvent(LoggingEventDataPtr eventPtr) = 0;
};

class CORVANE_API LoggingEventHandler : public ILoggingEventHandler {
public:
    // A handler to derive from: override OnLogEvent() and register it with
    // System.RegisterLoggingEventHandler().
    LoggingEventHandler();
    // Leaves its registrations first.
    virtual ~LoggingEventHandler();
    virtual void OnLogEvent(LoggingEventDataPtr eventPtr) = 0;
};

}  // namespace Corvane
