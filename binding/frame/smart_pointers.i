// The SDK's shared pointer. Each area instantiates it for its pointee (the base proxy
// _SWIG_<X>Ptr) and wraps the derived pointer class, which adds constructors only.
%include "Corvane/BasePtr.h"

// The smart pointer itself, as a receiver, is named the way the SDK's own messages spell it:
// the template arguments without their namespace, and without the base when it is the default
// (references keep the generator's full spelling).
%define TERVOLO_BASEPTR_RECEIVER_FORM(Type, Qualifier, Spelling)
%typemap(in, noblock=1) Type Qualifier * (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown | %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum" " of type '" Spelling "'");
  }
  $1 = %reinterpret_cast(argp, $ltype);
}
%typemap(check, noblock=1) Type Qualifier *self {
  if (!$1) SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '" "$symname" "', argument " "$argnum" " of type '" Spelling "'");
}
%enddef
%define TERVOLO_BASEPTR_RECEIVER(Type, Arguments)
TERVOLO_BASEPTR_RECEIVER_FORM(%arg(Type), , "Corvane::BasePtr< " Arguments " > *")
TERVOLO_BASEPTR_RECEIVER_FORM(%arg(Type), const, "Corvane::BasePtr< " Arguments " > const *")
%enddef
