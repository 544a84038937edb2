// The firmware update library: six module functions. Callbacks cross as native addresses; the
// module never calls Python itself.
%{
#include "Corvane/CorvUpdate.h"
%}

// argv: a list or tuple of str (each copied), or a wrapped char** array. Every copy is freed
// after the call, and also when a later element fails to convert.
%fragment("Tervolo_AsArgv", "header", fragment="SWIG_AsCharPtrAndSize") {
SWIGINTERN void Tervolo_FreeArgv(char **argv, size_t count) {
  if (!argv) return;
  for (size_t i = 0; i < count; ++i) delete[] argv[i];
  delete[] argv;
}

SWIGINTERN int Tervolo_AsArgv(PyObject *input, swig_type_info *ppchar_info, size_t *argc, char ***argv, int *owner) {
  void *vptr = 0;
  *argc = 0; *argv = 0; *owner = 0;
  if (SWIG_IsOK(SWIG_ConvertPtr(input, &vptr, ppchar_info, 0))) {
    char **given = (char **)vptr;
    size_t count = 0;
    while (given && given[count]) ++count;
    *argc = count; *argv = given;
    return SWIG_OK;
  }
  PyErr_Clear();
  const int list = PyList_Check(input);
  if (!list && !PyTuple_Check(input)) return SWIG_TypeError;
  const size_t size = (size_t)(list ? PyList_Size(input) : PyTuple_Size(input));
  char **copies = new char *[size + 1]();
  for (size_t i = 0; i < size; ++i) {
    PyObject *item = list ? PyList_GetItem(input, (Py_ssize_t)i) : PyTuple_GetItem(input, (Py_ssize_t)i);
    char *text = 0; size_t length = 0; int alloc = 0;
    if (!SWIG_IsOK(SWIG_AsCharPtrAndSize(item, &text, &length, &alloc)) || !text) {
      Tervolo_FreeArgv(copies, size);
      return SWIG_TypeError;
    }
    // A NUL inside an argument would cut it short: the library would act on another file name.
    if (length != 0 && strlen(text) + 1 != length) {
      if (alloc == SWIG_NEWOBJ) delete[] text;
      Tervolo_FreeArgv(copies, size);
      PyErr_Format(PyExc_ValueError, "argument %zu of the argument list holds a NUL character (embedded null character)",
                   i);
      return SWIG_ValueError;
    }
    copies[i] = (alloc == SWIG_NEWOBJ) ? text : %new_copy_array(text, length, char);
  }
  *argc = size; *argv = copies; *owner = 1;
  return SWIG_OK;
}
}

%typemap(in, fragment="Tervolo_AsArgv") (int ARGC, char **ARGV) (char **argv = 0, size_t argc = 0, int owner = 0) {
  const int res = Tervolo_AsArgv($input, $descriptor(char **), &argc, &argv, &owner);
  if (res == SWIG_ValueError) SWIG_fail;  // its ValueError is set
  if (!SWIG_IsOK(res)) {
    %argument_fail(SWIG_TypeError, "int ARGC, char **ARGV", $symname, $argnum);
  }
  $1 = (int)argc;
  $2 = argv;
}
%typemap(freearg, noblock=1) (int ARGC, char **ARGV) {
  if (owner$argnum) Tervolo_FreeArgv(argv$argnum, argc$argnum);
}
%apply (int ARGC, char **ARGV) { (int argc, char **argv) };

// Callback addresses: a Python int converted as the interpreter converts one to a pointer.
%typemap(in) CorvUpdate::UpdatorMessageCallback, CorvUpdate::UpdatorProgressCallback {
  $1 = ($1_ltype)PyLong_AsVoidPtr($input);
  if (PyErr_Occurred()) SWIG_fail;
}
%types(CorvUpdate::UpdatorMessageCallback, CorvUpdate::UpdatorProgressCallback);

%rename(CorvUpdate_SetMsgCallback) CorvUpdate::SetMessageCallback;
%rename(CorvUpdate_SetProgCallback) CorvUpdate::SetProgressCallback;

%include "Corvane/CorvUpdate.h"
