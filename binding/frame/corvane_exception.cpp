/*
 * Turns SDK errors and other C++ failures into one Python exception class. CreateCorvaneException
 * must run first, because raising writes the code and texts onto the class itself. These
 * attributes are therefore shared by all instances and describe the latest error raised.
 * RaiseUnexpected wraps a foreign failure in an SDK exception and takes the same path.
 */
#include "frame/corvane_exception.h"

#include <cstring>
#include <string>

namespace tervolo {

PyObject* g_CorvaneException = nullptr;

namespace {
// Text from the SDK is UTF-8; bytes that are not become lone surrogates rather than an error.
PyObject* Text(const char* s) { return PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(strlen(s)), "surrogateescape"); }

// Takes over the caller's reference to value, so a freshly made object can be passed straight in.
// A null value means its creation failed and left a Python error set.
bool SetClassAttribute(const char* name, PyObject* value) {
    if (value == nullptr) return false;
    const int rc = PyObject_SetAttrString(g_CorvaneException, name, value);
    Py_DECREF(value);
    return rc == 0;
}
}  // namespace

bool CreateCorvaneException(PyObject* moduleDict) {
    PyObject* dict = Py_BuildValue("{s:i,s:s,s:s}", "errorcode", 0, "message", "", "fullmessage", "");
    if (dict == nullptr) return false;
    // The null base makes the class derive from Python's Exception; dict supplies its initial
    // attributes.
    g_CorvaneException = PyErr_NewExceptionWithDoc(
        "_Tervolo.CorvaneException",
        "Exception class for the Tervolo module. This class has these attributes: message, errorcode, fullmessage",
        nullptr, dict);
    Py_DECREF(dict);
    if (g_CorvaneException == nullptr) return false;
    // The dictionary takes a reference of its own, so the global keeps the one from creation.
    return PyDict_SetItemString(moduleDict, "CorvaneException", g_CorvaneException) == 0;
}

void RaiseCorvaneException(const Corvane::Exception& error) {
    if (g_CorvaneException == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
        return;
    }
    // The chain stops at the first failure, so no further Python call runs with an error pending.
    const bool recorded = SetClassAttribute("errorcode", PyLong_FromLong(error.GetError())) &&
                          SetClassAttribute("message", Text(error.GetErrorMessage())) &&
                          SetClassAttribute("fullmessage", Text(error.GetFullErrorMessage()));
    if (!recorded) return;  // the interpreter's own error (memory) stands
    PyObject* what = Text(error.what());
    if (what == nullptr) return;
    PyErr_SetObject(g_CorvaneException, what);
    Py_DECREF(what);
}

void RaiseUnexpected(int line, const char* function, const char* what, Corvane::Error code) {
    const std::string message = std::string(function) + " failed: " + (what ? what : "an unknown error");
    namespace literals = Corvane::BindingLiterals;
    RaiseCorvaneException(Corvane::Exception(line, literals::kWrapperSource, function, literals::kBuildDate, literals::kBuildTime,
                                             message.c_str(), code));
}

}  // namespace tervolo
