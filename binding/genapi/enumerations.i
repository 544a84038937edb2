// Typed enumeration nodes: one class per feature enumeration of the camera and the transport
// layer, generated from the feature catalog's lists.
%ignore Corvane::GenApi::IEnumerationT::operator=;
%extend Corvane::GenApi::IEnumerationT {
  Corvane::GenApi::IEnumEntry *GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) {
    return $self->GetCurrentEntry(Verify, IgnoreCache);
  }
}
%include "Corvane/GenApi/IEnumerationT.h"

// The typed node, as a receiver, is named the way the SDK's own messages spell it: the
// enumeration type without its namespace (references, as the feature accessors take them, keep
// the generator's full spelling).
%define TERVOLO_ENUMERATION_T(EnumType)
%typemap(in, noblock=1) Corvane::GenApi::IEnumerationT<Corvane::EnumType> * (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown | %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum" " of type '"
                        "Corvane::GenApi::IEnumerationT< " #EnumType " > *'");
  }
  $1 = %reinterpret_cast(argp, $ltype);
}
%typemap(check, noblock=1) Corvane::GenApi::IEnumerationT<Corvane::EnumType> *self {
  if (!$1) SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '" "$symname" "', argument "
                               "$argnum" " of type '" "Corvane::GenApi::IEnumerationT< " #EnumType " > *'");
}
%template(IEnumerationT_ ## EnumType) Corvane::GenApi::IEnumerationT<Corvane::EnumType>;
%enddef

%define CORVANE_ENUM_BEGIN(EnumType, Feature)
TERVOLO_ENUMERATION_T(EnumType)
%enddef
%include "Corvane/CameraEnumEntries.inc"

%define CORVANE_ENUM_BEGIN(EnumType, Feature)
TERVOLO_ENUMERATION_T(EnumType)
%enddef
%include "Corvane/TransportLayerEnumEntries.inc"
