// Frees the value records and text-conversion objects whose classes have no destructor entry in
// the generated module: their proxies name this function as their destructor.
#pragma once

#include <Python.h>

namespace tervolo_native {

// release_record(pointer_object): deletes the Version_t or enumeration text object that a dying
// pointer object holds (a one-argument destructor, called by the wrapper runtime).
PyObject* ReleaseRecord(PyObject* self, PyObject* object);

}  // namespace tervolo_native
