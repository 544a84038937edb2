#include "frame/corvane_exception.h"

#include <cstring>
#include <string>

namespace tervolo {

PyObject* g_CorvaneException = nullptr;

namespace {
// Subclasses that are also the matching built-in exception, so that `except TimeoutError`
// catches a timed-out wait while `except CorvaneException` keeps working. They carry no
// attributes of their own: errorcode, message and fullmessage stay on CorvaneException.
// They are not added to the module dictionary (its one exception class is CorvaneException);
// the proxy module finds them as CorvaneException.__subclasses__().
PyObject* g_TimeoutError = nullptr;        // CORVANE_ERR_TIMEOUT, GENICAM_ERR_TIMEOUT
PyObject* g_NotAvailableError = nullptr;   // CORVANE_ERR_NOT_AVAILABLE
PyObject* g_AccessDeniedError = nullptr;   // CORVANE_ERR_ACCESS_DENIED, GENICAM_ERR_ACCESS
PyObject* g_NotWritableError = nullptr;    // GENICAM_ERR_ACCESS on a write

PyObject* Subclass(const char* name, const char* doc, PyObject* builtin) {
    PyObject* bases = Py_BuildValue("(OO)", g_CorvaneException, builtin);
    if (bases == nullptr) return nullptr;
    PyObject* cls = PyErr_NewExceptionWithDoc(name, doc, bases, nullptr);
    Py_DECREF(bases);
    return cls;
}

bool CreateSubclasses() {
    g_TimeoutError = Subclass("Tervolo.CorvaneTimeoutError",
                              "An SDK wait that timed out (also a TimeoutError).", PyExc_TimeoutError);
    if (g_TimeoutError == nullptr) return false;
    g_NotAvailableError = Subclass("Tervolo.CorvaneNotAvailableError",
                                   "Something the camera does not offer now: a feature, an entry, a stream, "
                                   "a saved set (also a LookupError).", PyExc_LookupError);
    if (g_NotAvailableError == nullptr) return false;
    g_AccessDeniedError = Subclass("Tervolo.CorvaneAccessDeniedError",
                                   "An operation the camera or node refuses in its present state (also a "
                                   "PermissionError).", PyExc_PermissionError);
    if (g_AccessDeniedError == nullptr) return false;
    PyObject* bases = Py_BuildValue("(O)", g_AccessDeniedError);
    if (bases == nullptr) return false;
    g_NotWritableError = PyErr_NewExceptionWithDoc(
        "Tervolo.CorvaneNotWritableError", "A write to a node that is not writable now (also a PermissionError).",
        bases, nullptr);
    Py_DECREF(bases);
    return g_NotWritableError != nullptr;
}

// The class an SDK error is raised as. The node engine reports refused reads and writes with
// one code; its write refusal says "not writable".
PyObject* ClassFor(const Corvane::Exception& error) {
    switch (error.GetError()) {
        case Corvane::CORVANE_ERR_TIMEOUT:
        case Corvane::GENICAM_ERR_TIMEOUT:
            return g_TimeoutError;
        case Corvane::CORVANE_ERR_NOT_AVAILABLE:
            return g_NotAvailableError;
        case Corvane::CORVANE_ERR_ACCESS_DENIED:
            return g_AccessDeniedError;
        case Corvane::GENICAM_ERR_ACCESS: {
            const char* message = error.GetErrorMessage();
            return message != nullptr && strstr(message, "not writable") != nullptr ? g_NotWritableError
                                                                                     : g_AccessDeniedError;
        }
        default:
            return g_CorvaneException;
    }
}
}  // namespace

namespace {
// Text from the SDK is UTF-8; bytes that are not become lone surrogates rather than an error.
PyObject* Text(const char* s) { return PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(strlen(s)), "surrogateescape"); }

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
    g_CorvaneException = PyErr_NewExceptionWithDoc(
        "_Tervolo.CorvaneException",
        "Exception class for the Tervolo module. This class has these attributes: message, errorcode, fullmessage",
        nullptr, dict);
    Py_DECREF(dict);
    if (g_CorvaneException == nullptr || !CreateSubclasses()) return false;
    return PyDict_SetItemString(moduleDict, "CorvaneException", g_CorvaneException) == 0;
}

void RaiseCorvaneException(const Corvane::Exception& error) {
    if (g_CorvaneException == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
        return;
    }
    const bool recorded = SetClassAttribute("errorcode", PyLong_FromLong(error.GetError())) &&
                          SetClassAttribute("message", Text(error.GetErrorMessage())) &&
                          SetClassAttribute("fullmessage", Text(error.GetFullErrorMessage()));
    if (!recorded) return;  // the interpreter's own error (memory) stands
    PyObject* what = Text(error.what());
    if (what == nullptr) return;
    PyObject* cls = ClassFor(error);
    PyErr_SetObject(cls != nullptr ? cls : g_CorvaneException, what);
    Py_DECREF(what);
}

void RaiseUnexpected(int line, const char* function, const char* what, Corvane::Error code) {
    const std::string message = std::string(function) + " failed: " + (what ? what : "an unknown error");
    namespace literals = Corvane::BindingLiterals;
    RaiseCorvaneException(Corvane::Exception(line, literals::kWrapperSource, function, literals::kBuildDate, literals::kBuildTime,
                                             message.c_str(), code));
}

}  // namespace tervolo
