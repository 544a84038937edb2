// The system singleton, its smart pointer and the library version.
%{
#include "Corvane/SystemPtr.h"
%}

%include "Corvane/LibraryVersion.h"
// The system's transport-layer features: reached, never replaced.
%immutable Corvane::ISystem::TLSystem;
%newobject Corvane::System::GetInstance;
%include "Corvane/System.h"

TERVOLO_BASEPTR_RECEIVER(Corvane::BasePtr<Corvane::ISystem>, "ISystem")
%template(_SWIG_SysPtr) Corvane::BasePtr<Corvane::ISystem>;
%include "Corvane/SystemPtr.h"
