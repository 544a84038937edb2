#include "sdk_errors.h"

namespace tervolo_native {

PyObject* RaiseSdkError(const Corvane::Exception& error) {
  PyObject* module = PyImport_ImportModule("_Tervolo");
  PyObject* type = module ? PyObject_GetAttrString(module, "CorvaneException") : nullptr;
  Py_XDECREF(module);
  if (!type) return nullptr;
  PyObject* code = PyLong_FromLong(error.GetError());
  if (code) PyObject_SetAttrString(type, "errorcode", code);
  Py_XDECREF(code);
  PyErr_SetString(type, error.what());
  Py_DECREF(type);
  return nullptr;
}

}  // namespace tervolo_native
