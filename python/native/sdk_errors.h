// SDK errors raised inside this module surface as Tervolo.CorvaneException, as they do from
// the generated module.
#pragma once

#include <Python.h>

#include "Corvane/Exception.h"

namespace tervolo_native {

// Sets CorvaneException (looked up on the _Tervolo module) from the SDK error; returns nullptr.
PyObject* RaiseSdkError(const Corvane::Exception& error);

}  // namespace tervolo_native
