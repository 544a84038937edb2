// CorvaneException: the module's one exception class, and the translation of SDK errors.
#pragma once

#include <Python.h>

#include "Corvane/BindingLiterals.h"
#include "Corvane/Exception.h"

namespace tervolo {

// The class object, kept alive for the life of the process.
extern PyObject* g_CorvaneException;

// Creates the class (with errorcode 0, message "" and fullmessage "") and adds it to the
// module dictionary. Returns false with a Python error set on failure.
bool CreateCorvaneException(PyObject* moduleDict);

// Records the error on the class attributes and raises it. Needs the interpreter lock.
void RaiseCorvaneException(const Corvane::Exception& error);

// Any other C++ exception that reaches a wrapper: raised as CorvaneException with `code`,
// saying which function failed and why ("<function> failed: <what>"). Needs the lock.
void RaiseUnexpected(int line, const char* function, const char* what, Corvane::Error code);

}  // namespace tervolo
