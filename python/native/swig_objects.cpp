/*
 * Unwraps a proxy to its native pointer, turning an unregistered type, a failed conversion or a
 * null pointer into the same TypeError.
 */
#include "swig_objects.h"

#include "swigpyrun.h"

namespace tervolo_native {

void* NativePointer(PyObject* object, const char* type_name, const char* what) {
  swig_type_info* type = SWIG_TypeQuery(type_name);
  void* pointer = nullptr;
  if (!type || !SWIG_IsOK(SWIG_ConvertPtr(object, &pointer, type, 0)) || !pointer) {
    PyErr_Format(PyExc_TypeError, "expected %s, got %.200s", what, Py_TYPE(object)->tp_name);
    return nullptr;
  }
  return pointer;
}

}  // namespace tervolo_native
