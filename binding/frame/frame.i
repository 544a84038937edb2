// The frame every wrapper shares: SDK headers, thread support, the NumPy C API, and the
// refusal of a null self before any SDK call.
%{
#define SWIG_FILE_WITH_INIT
#include "Corvane/Corvane.h"
#include <numpy/arrayobject.h>
#include "frame/corvane_exception.h"
%}


// Warnings about operators Python has no use for (new/delete, assignment, indexing of the
// SDK's own types) and about members reached both directly and through operator->.
#pragma SWIG nowarn=350,351,362,389,508

// Every entry documents its signature forms.
%feature("autodoc", "2");

%include <stdint.i>
%include <std_string.i>

// Everything crosses by the SDK's own names.
%ignore Corvane::BasePtr::Shared;
%ignore Corvane::BasePtr::RequireNull;

// A None self would be dereferenced by the SDK call: refuse it first.
%typemap(check) SWIGTYPE *self
  "if (!$1) SWIG_exception_fail(SWIG_ValueError, \"invalid null reference in method '$symname', argument $argnum of type '$1_type'\");"

%init %{
  // NumPy's C API, needed by the image bridge; without it the module cannot work.
  if (_import_array() < 0) {
    PyErr_Print();
    PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
    return NULL;
  }
%}
