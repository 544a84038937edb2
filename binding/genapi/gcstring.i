// gcstring: the SDK's string class. Its methods take gcstring objects (and C strings where
// declared); gcstring_npos joins cvar here.
%{
#include "Corvane/GenICam/gcstring.h"
%}
%ignore Corvane::GenICam::gcstring::operator new;
%ignore Corvane::GenICam::gcstring::operator delete;
%ignore Corvane::GenICam::gcstring::operator new[];
%ignore Corvane::GenICam::gcstring::operator delete[];
%ignore Corvane::GenICam::gcstring::operator=;
%ignore Corvane::GenICam::gcstring::operator+=;
%ignore Corvane::GenICam::gcstring::operator[];
%ignore Corvane::GenICam::gcstring::operator const char*;
%ignore Corvane::GenICam::gcstring::str;
%ignore Corvane::GenICam::gcstring::gcstring(gcstring&&);
%ignore Corvane::GenICam::operator+;
%ignore Corvane::GenICam::gcstring_vector;
%immutable Corvane::GenICam::gcstring::npos;
%extend Corvane::GenICam::gcstring {
  const char *__repr__() { return $self->c_str(); }
}
%include "Corvane/GenICam/gcstring.h"
