// Zero-copy, read-only NumPy views of an image's pixels.
#pragma once

#include <Python.h>

namespace tervolo_native {

// Creates the lease type; call once at module initialisation (after NumPy's C API import).
bool InitPixelViews(PyObject* module);
// pixel_view(image) -> read-only ndarray over the image's own buffer.
PyObject* PixelView(PyObject* self, PyObject* args);
// defer_release(image) -> bool: when views of the image are alive, its buffer goes back to the
// stream once the last view is gone (True); otherwise nothing happens (False).
PyObject* DeferRelease(PyObject* self, PyObject* args);

}  // namespace tervolo_native
