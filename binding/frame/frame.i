// The frame every wrapper shares: SDK headers, thread support, the NumPy C API, and the
// refusal of a null self before any SDK call.
%{
#define SWIG_FILE_WITH_INIT
#include <cxxabi.h>
#include "Corvane/Corvane.h"
#include <numpy/arrayobject.h>
#include "frame/corvane_exception.h"

namespace tervolo {
// Python objects the SDK holds may be let go of on any thread, at any time: only while the
// interpreter runs (not while or after it finalises, when it frees everything itself) may
// such a release take the interpreter lock.
inline bool InterpreterRunning() {
#if PY_VERSION_HEX >= 0x030D0000
  const bool finalizing = Py_IsFinalizing();
#else
  const bool finalizing = _Py_IsFinalizing();
#endif
  return Py_IsInitialized() && !finalizing;
}
}  // namespace tervolo
%}


// Warnings about operators Python has no use for (new/delete, assignment, indexing of the
// SDK's own types) and about members reached both directly and through operator->.
#pragma SWIG nowarn=350,351,362,389,508

// Every entry documents its signature forms.
%feature("autodoc", "2");

%include <stdint.i>
%include <std_string.i>

// char const * arguments: the generator's conversion (see generator/pystrings.swg), except that
// a str which cannot be encoded as UTF-8 raises the interpreter's UnicodeEncodeError.
%typemap(in,noblock=1,fragment="SWIG_AsCharPtrAndSize") const char * (int res, char *buf = 0, int alloc = 0) {
  res = SWIG_AsCharPtrAndSize($input, &buf, NULL, &alloc);
  if (!SWIG_IsOK(res)) {
    if (PyUnicode_Check($input) && !PyUnicode_AsUTF8($input)) SWIG_fail;  // its UnicodeEncodeError
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
  }
  $1 = reinterpret_cast< $1_ltype >(buf);
}
%typemap(freearg,noblock=1,match="in") const char * {
  if (alloc$argnum == SWIG_NEWOBJ) delete[] buf$argnum;
}

// File names: the same conversion, but a str holding a NUL character is refused (ValueError), as
// the interpreter's own file functions do: the SDK would see only the part before it, and
// write or read another file than the one named.
%typemap(in,noblock=1,fragment="SWIG_AsCharPtrAndSize") const char *TERVOLO_FILE_NAME
    (int res, char *buf = 0, size_t size = 0, int alloc = 0) {
  res = SWIG_AsCharPtrAndSize($input, &buf, &size, &alloc);
  if (!SWIG_IsOK(res)) {
    if (PyUnicode_Check($input) && !PyUnicode_AsUTF8($input)) SWIG_fail;  // its UnicodeEncodeError
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
  }
  if (buf && size != 0 && strlen(buf) + 1 != size) {
    PyErr_SetString(PyExc_ValueError, "the file name holds a NUL character (embedded null character)");
    SWIG_fail;
  }
  $1 = reinterpret_cast< $1_ltype >(buf);
}
%typemap(freearg,noblock=1,match="in") const char *TERVOLO_FILE_NAME {
  if (alloc$argnum == SWIG_NEWOBJ) delete[] buf$argnum;
}
%apply const char *TERVOLO_FILE_NAME { const char *pFilename, const char *filename, const char *pFileName };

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
