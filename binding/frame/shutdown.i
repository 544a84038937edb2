// At interpreter exit the SDK's own threads must stop calling into Python before the
// interpreter goes away; an atexit hook (registered once, outside the method table) does it.
%{
static PyObject *tervolo_stop_event_delivery(PyObject *, PyObject *) {
  Py_BEGIN_ALLOW_THREADS
  Corvane::System::StopEventDelivery();
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}
static PyMethodDef tervolo_stop_event_delivery_def = {
  "_stop_event_delivery", tervolo_stop_event_delivery, METH_NOARGS, "Stops SDK threads that call Python."};
%}
%init %{
  {
    PyObject *stop = PyCFunction_New(&tervolo_stop_event_delivery_def, NULL);
    PyObject *atexit = PyImport_ImportModule("atexit");
    PyObject *registered = (stop && atexit) ? PyObject_CallMethod(atexit, "register", "O", stop) : NULL;
    Py_XDECREF(registered);
    Py_XDECREF(atexit);
    Py_XDECREF(stop);
    if (!registered) return NULL;
  }
%}
