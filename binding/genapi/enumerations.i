// Typed enumeration nodes: one class per feature enumeration of the camera and the transport
// layer, generated from the feature catalog's lists.
%ignore Corvane::GenApi::IEnumerationT::operator=;
%extend Corvane::GenApi::IEnumerationT {
  Corvane::GenApi::IEnumEntry *GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) {
    return $self->GetCurrentEntry(Verify, IgnoreCache);
  }
}
%include "Corvane/GenApi/IEnumerationT.h"

%define CORVANE_ENUM_BEGIN(EnumType, Feature)
%template(IEnumerationT_ ## EnumType) Corvane::GenApi::IEnumerationT<Corvane::EnumType>;
%enddef
%include "Corvane/CameraEnumEntries.inc"

%define CORVANE_ENUM_BEGIN(EnumType, Feature)
%template(IEnumerationT_ ## EnumType) Corvane::GenApi::IEnumerationT<Corvane::EnumType>;
%enddef
%include "Corvane/TransportLayerEnumEntries.inc"
