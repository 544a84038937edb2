// Ctrl-C ends a blocking wait (GetNextImage): the SDK asks between short slices whether the
// main thread has a signal to handle; the handler's exception (KeyboardInterrupt) is raised
// instead of the SDK's abort error, and the stream keeps running.
%{
#include "Corvane/WaitInterruption.h"

namespace tervolo {
// Signals are handled by the interpreter's main thread only.
static unsigned long g_mainThread = 0;

static bool PythonSignalPending() {
  if (PyThread_get_thread_ident() != g_mainThread || !InterpreterRunning()) return false;
  const PyGILState_STATE state = PyGILState_Ensure();
  // A handler that raised leaves its exception set for the wrapper to return.
  const bool raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  return raised;
}

// An SDK error that only reports the Python exception a signal handler already raised.
inline bool IsInterruptedWait(const Corvane::Exception& e) {
  return e.GetError() == Corvane::CORVANE_ERR_ABORT && PyErr_Occurred();
}
}  // namespace tervolo
%}
%init %{
  {
    PyObject *threading = PyImport_ImportModule("threading");
    PyObject *main = threading ? PyObject_CallMethod(threading, "main_thread", NULL) : NULL;
    PyObject *ident = main ? PyObject_GetAttrString(main, "ident") : NULL;
    if (ident) tervolo::g_mainThread = PyLong_AsUnsignedLong(ident);
    Py_XDECREF(ident);
    Py_XDECREF(main);
    Py_XDECREF(threading);
    if (!ident || PyErr_Occurred()) return NULL;
    Corvane::SetWaitInterruptCheck(&tervolo::PythonSignalPending);
  }
%}
