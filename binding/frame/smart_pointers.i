// The SDK's shared pointer. Each area instantiates it for its pointee (the base proxy
// _SWIG_<X>Ptr) and wraps the derived pointer class, which adds constructors only.
%include "Corvane/BasePtr.h"
