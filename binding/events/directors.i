// How Python overrides answer native virtual calls. A failing override called from Python
// raises there; one called on an SDK thread (no Python caller) is reported through
// sys.unraisablehook, so it neither vanishes nor stops the SDK thread.
%{
#include <new>
#include <stdexcept>
#include <string>

#include "Corvane/EventHandler.h"

namespace tervolo {

// True when Python code on this thread is waiting for the native call that reached us.
static bool HasPythonCaller() {
  PyFrameObject *frame = PyThreadState_GetFrame(PyThreadState_Get());
  Py_XDECREF(frame);
  return frame != NULL;
}

// "In method '<method>': <type>: <value>" from the pending error, which is cleared.
static std::string TakeDirectorError(const char *method) {
  PyObject *type = 0, *value = 0, *traceback = 0;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  std::string text = std::string("In method '") + method + "': ";
  if (type) {
    PyObject *name = PyObject_GetAttrString(type, "__name__");
    const char *utf8 = name ? PyUnicode_AsUTF8(name) : NULL;
    text += utf8 ? utf8 : "<unknown>";
    Py_XDECREF(name);
  }
  if (value) {
    PyObject *str = PyObject_Str(value);
    const char *utf8 = str ? PyUnicode_AsUTF8(str) : NULL;
    text += ": ";
    text += utf8 ? utf8 : "";
    Py_XDECREF(str);
  }
  PyErr_Clear();
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  return text;
}

static void ReportOnSdkThread(PyObject *self) {
  PyErr_WriteUnraisable(self);
}

// The failure of a handler whose error was already reported to Python: it carries no pending
// Python error, so the SDK may drop it without leaving one behind for an unrelated call.
class HandlerFailed : public std::runtime_error {
public:
  explicit HandlerFailed(const std::string &text) : std::runtime_error(text) {}
};

// The SDK never passes the failure of a handler it delivers an event to on to the caller
// whose call raised the event (it goes on delivering to the other handlers), so such an error
// is reported where it happened, even on a thread with a Python caller, as on an SDK thread.
template <class Director>
static bool ErrorsStayInSdk(const Director *director) {
  const Corvane::EventHandler *handler = dynamic_cast<const Corvane::EventHandler *>(director);
  return handler != NULL && handler->IsBeingDeliveredOnThisThread();
}

// "In method '<method>': <type>: <value>" of the pending error, which stays pending.
static std::string DescribeDirectorError(const char *method) {
  PyObject *type = 0, *value = 0, *traceback = 0;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  Py_XINCREF(type);
  Py_XINCREF(value);
  Py_XINCREF(traceback);
  PyErr_Restore(type, value, traceback);  // TakeDirectorError consumes this one...
  std::string text = TakeDirectorError(method);
  PyErr_Restore(type, value, traceback);  // ...and the copy stays pending for the report
  return text;
}

// Ctrl-C and exit requests (KeyboardInterrupt, SystemExit, GeneratorExit: the BaseException
// kinds that are not an Exception) are no failure of the override: they reach its caller as
// they are. Needs a pending error.
static bool IsInterruption() {
  return PyErr_ExceptionMatches(PyExc_BaseException) && !PyErr_ExceptionMatches(PyExc_Exception);
}

// A native argument handed to an override as a non-owning proxy of the caller's reference.
// The override may keep the proxy: once the call is over, a proxy (or pointer object) that is
// still referenced elsewhere gets its own copy of the value, so it never reads a reference that
// has gone. Lives in the upcall's scope, destroyed with the interpreter lock held.
template <class T>
class KeptArgument {
public:
  KeptArgument(PyObject *object, const T &value) : m_object(object), m_value(value) {}
  KeptArgument(const KeptArgument &) = delete;
  KeptArgument &operator=(const KeptArgument &) = delete;
  ~KeptArgument() {
    if (!m_object) return;
    SwigPyObject *pointer = SWIG_Python_GetSwigThis(m_object);
    if (!pointer || pointer->own || pointer->ptr != static_cast<const void *>(&m_value)) return;
    // One reference is the upcall's own (its argument variable), one the proxy's.
    if (Py_REFCNT(m_object) <= 1 && Py_REFCNT(reinterpret_cast<PyObject *>(pointer)) <= 1) return;
    T *copy = new (std::nothrow) T(m_value);
    if (!copy) return;  // out of memory: the proxy stays as it was
    pointer->ptr = copy;
    pointer->own = SWIG_POINTER_OWN;
  }

private:
  PyObject *m_object;
  const T &m_value;
};

}  // namespace tervolo
%}

%feature("director:except") {
  if ($error != NULL) {
    if (!tervolo::HasPythonCaller() || tervolo::ErrorsStayInSdk(this)) {
      std::string text = tervolo::DescribeDirectorError("$symname");
      tervolo::ReportOnSdkThread(swig_get_self());
      throw tervolo::HandlerFailed(text);
    }
    if (tervolo::IsInterruption()) throw Swig::DirectorMethodException();  // the error stays set
    std::string text = tervolo::TakeDirectorError("$symname");
    throw Swig::DirectorMethodException(text.c_str());
  }
}

// The overridable methods keep the interpreter lock: they may call straight into Python.
%define TERVOLO_DIRECTOR_METHOD(method)
%feature("nothreadallow") method;
%enddef

// A smart pointer an override returns by value: it must be a wrapped pointer of that type,
// never None (the copy would read through a null address).
%define TERVOLO_DIRECTOR_POINTER_RESULT(Type)
%typemap(directorout) Type (void *swig_argp, int swig_res = 0) {
  swig_res = SWIG_ConvertPtr($input, &swig_argp, $descriptor(Type *), 0);
  if (!SWIG_IsOK(swig_res) || !swig_argp) {
    Swig::DirectorTypeMismatchException::raise(
        SWIG_ErrorType(SWIG_IsOK(swig_res) ? SWIG_TypeError : SWIG_ArgError(swig_res)),
        "in output value of type '$type'");
  }
  $result = *(reinterpret_cast< Type * >(swig_argp));
  if (SWIG_IsNewObj(swig_res)) delete reinterpret_cast< Type * >(swig_argp);
}
%enddef

// A reference argument of an override: a non-owning proxy during the call, which Python code
// may keep beyond it (KeptArgument).
%define TERVOLO_DIRECTOR_KEPT_REFERENCE(Type)
%typemap(directorin) const Type &, Type & %{
  $input = SWIG_NewPointerObj(SWIG_as_voidptr(&$1), $descriptor, 0);
  tervolo::KeptArgument< Type > tervolo_kept_$1_name($input, $1);
%}
%enddef
