#include "sdk_errors.h"

#include <cstring>

namespace tervolo_native {

namespace {
// The subclass the binding raises for this error (CorvaneTimeoutError for a timeout ...),
// found among CorvaneException's subclasses by name; nullptr for the base class.
const char* SubclassName(const Corvane::Exception& error) {
    switch (error.GetError()) {
        case Corvane::CORVANE_ERR_TIMEOUT:
        case Corvane::GENICAM_ERR_TIMEOUT:
            return "CorvaneTimeoutError";
        case Corvane::CORVANE_ERR_NOT_AVAILABLE:
            return "CorvaneNotAvailableError";
        case Corvane::CORVANE_ERR_ACCESS_DENIED:
            return "CorvaneAccessDeniedError";
        case Corvane::GENICAM_ERR_ACCESS: {
            const char* message = error.GetErrorMessage();
            return message != nullptr && strstr(message, "not writable") != nullptr ? "CorvaneNotWritableError"
                                                                                     : "CorvaneAccessDeniedError";
        }
        default:
            return nullptr;
    }
}

// A new reference to the subclass named `name` of `base` (searched one level below the
// accessor, where the not-writable error sits), or to `base` when there is none.
PyObject* Subclass(PyObject* base, const char* name) {
    if (name == nullptr) return Py_NewRef(base);
    PyObject* pending = PyObject_CallMethod(base, "__subclasses__", nullptr);
    PyObject* found = nullptr;
    for (int depth = 0; pending != nullptr && found == nullptr && depth < 2; ++depth) {
        PyObject* next = PyList_New(0);
        for (Py_ssize_t i = 0; next != nullptr && i < PyList_GET_SIZE(pending) && found == nullptr; ++i) {
            PyObject* cls = PyList_GET_ITEM(pending, i);
            const char* clsName = PyType_Check(cls) ? reinterpret_cast<PyTypeObject*>(cls)->tp_name : "";
            const char* dot = strrchr(clsName, '.');
            if (strcmp(dot ? dot + 1 : clsName, name) == 0) {
                found = Py_NewRef(cls);
            } else if (PyObject* more = PyObject_CallMethod(cls, "__subclasses__", nullptr)) {
                PyList_SetSlice(next, PY_SSIZE_T_MAX, PY_SSIZE_T_MAX, more);
                Py_DECREF(more);
            }
        }
        Py_DECREF(pending);
        pending = next;
    }
    Py_XDECREF(pending);
    PyErr_Clear();  // a failed search leaves the base class
    return found != nullptr ? found : Py_NewRef(base);
}
}  // namespace

PyObject* RaiseSdkError(const Corvane::Exception& error) {
    PyObject* module = PyImport_ImportModule("_Tervolo");
    PyObject* base = module ? PyObject_GetAttrString(module, "CorvaneException") : nullptr;
    Py_XDECREF(module);
    if (!base) return nullptr;
    PyObject* code = PyLong_FromLong(error.GetError());
    if (code) PyObject_SetAttrString(base, "errorcode", code);
    Py_XDECREF(code);
    PyObject* type = Subclass(base, SubclassName(error));
    Py_DECREF(base);
    PyErr_SetString(type, error.what());
    Py_DECREF(type);
    return nullptr;
}

}  // namespace tervolo_native
