// The text forms of the GenApi enumerations and the GenICam utility functions.
// The enumeration text classes are static namespaces: no destructor entry (see genapi.i).
%define TERVOLO_TEXT_CLASS(Class)
%nodefaultdtor Corvane::GenApi::Class;
TERVOLO_RELEASED_BY_EXTRAS(Corvane::GenApi::Class)
%enddef
TERVOLO_TEXT_CLASS(ESignClass)
TERVOLO_TEXT_CLASS(EEndianessClass)
TERVOLO_TEXT_CLASS(ERepresentationClass)
TERVOLO_TEXT_CLASS(EVisibilityClass)
TERVOLO_TEXT_CLASS(EAccessModeClass)
TERVOLO_TEXT_CLASS(ECachingModeClass)
TERVOLO_TEXT_CLASS(ENameSpaceClass)
TERVOLO_TEXT_CLASS(EYesNoClass)
TERVOLO_TEXT_CLASS(EStandardNameSpaceClass)
TERVOLO_TEXT_CLASS(ESlopeClass)
TERVOLO_TEXT_CLASS(EDisplayNotationClass)
TERVOLO_TEXT_CLASS(EInputDirectionClass)
TERVOLO_TEXT_CLASS(EGenApiSchemaVersionClass)
%include "Corvane/GenApi/EnumClasses.h"

// Tokenize's delimiters are text, taken like every other text argument.
%typemap(in) const Corvane::GenICam::gcstring delimiters (Corvane::GenICam::gcstring *temp = 0) {
  if (PyBytes_Check($input)) {
    temp = new Corvane::GenICam::gcstring(PyBytes_AS_STRING($input));
  } else if (PyUnicode_Check($input)) {
    const char *utf8 = PyUnicode_AsUTF8($input);
    if (!utf8) SWIG_fail;
    temp = new Corvane::GenICam::gcstring(utf8);
  } else {
    PyErr_SetString(PyExc_ValueError, "Input not of type str.");
    SWIG_fail;
  }
  $1 = *temp;
}
%typemap(freearg) const Corvane::GenICam::gcstring delimiters "delete temp$argnum;"
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) const Corvane::GenICam::gcstring delimiters {
  $1 = PyUnicode_Check($input);
}

// Tokenize's text is checked by its conversion, so that anything but text gets that message.
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) const Corvane::GenICam::gcstring &str "$1 = 1;"
%include "Corvane/GenICam/GCUtilities.h"
%typemap(typecheck) const Corvane::GenICam::gcstring &str;
