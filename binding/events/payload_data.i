// EventHandler_GetEventPayloadData: the payload of the event being delivered, as a new
// writeable NumPy array of unsigned bytes that owns its copy.
// The array is made under the interpreter lock; only the SDK reads inside release it.
%feature("nothreadallow") Corvane::EventHandler::GetEventPayloadDataArray;
%rename(GetEventPayloadData) Corvane::EventHandler::GetEventPayloadDataArray;
%extend Corvane::EventHandler {
  PyObject *GetEventPayloadDataArray() {
    uint64_t size = 0;
    const void *data = 0;
    {
      SWIG_PYTHON_THREAD_BEGIN_ALLOW;
      size = $self->GetEventPayloadDataSize();
      data = $self->GetEventPayloadData();
      SWIG_PYTHON_THREAD_END_ALLOW;
    }
    npy_intp length = (npy_intp)size;
    PyObject *array = PyArray_SimpleNew(1, &length, NPY_UINT8);
    if (!array) {
      PyErr_Clear();
      namespace literals = Corvane::BindingLiterals;
      throw Corvane::Exception(literals::kLinePayloadOutOfMemory, literals::kEventHandlerSource,
                               "Corvane_EventHandler_GetEventPayloadData", literals::kBuildDate, literals::kBuildTime,
                               "Unable to allocate memory.", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
    }
    if (size) memcpy(PyArray_DATA((PyArrayObject *)array), data, (size_t)size);
    return array;
  }
}
