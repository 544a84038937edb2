// The system singleton, its smart pointer and the library version.
%{
#include "Corvane/SystemPtr.h"
%}

%include "Corvane/LibraryVersion.h"
%newobject Corvane::System::GetInstance;
%include "Corvane/System.h"

%template(_SWIG_SysPtr) Corvane::BasePtr<Corvane::ISystem>;
%include "Corvane/SystemPtr.h"
