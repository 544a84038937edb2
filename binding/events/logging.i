// Log records and the logging handler.
%{
#include "Corvane/LoggingEventHandler.h"
%}

%nodefaultctor Corvane::LoggingEventData;
%include "Corvane/LoggingEventData.h"
TERVOLO_BASEPTR_RECEIVER(Corvane::BasePtr<Corvane::LoggingEventData>, "LoggingEventData")
%template(_SWIG_LogPtr) Corvane::BasePtr<Corvane::LoggingEventData>;
%include "Corvane/LoggingEventDataPtr.h"

%feature("director") Corvane::LoggingEventHandler;
TERVOLO_GUARDED_HANDLER_DESTRUCTOR(LoggingEventHandler)
TERVOLO_DIRECTOR_METHOD(Corvane::LoggingEventHandler::OnLogEvent)
%include "Corvane/LoggingEventHandler.h"
