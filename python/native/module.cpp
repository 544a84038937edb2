// _tervolo._native: the few services of the Python extras that need native code, outside the
// generated module's method table: settings text through the feature bag, zero-copy pixel views.
#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL tervolo_native_ARRAY_API
#include <numpy/arrayobject.h>

#include "pixel_view.h"
#include "records.h"
#include "settings_text.h"

namespace {

PyMethodDef g_methods[] = {
    {"settings_text", tervolo_native::SettingsText, METH_VARARGS,
     "settings_text(nodemap) -> str: the node map's streamable features as feature-bag text."},
    {"apply_settings", tervolo_native::ApplySettings, METH_VARARGS,
     "apply_settings(nodemap, text) -> list[str]: writes feature-bag text; returns the failures."},
    {"pixel_view", tervolo_native::PixelView, METH_VARARGS,
     "pixel_view(image) -> ndarray: a read-only view of the image's own pixel buffer."},
    {"defer_release", tervolo_native::DeferRelease, METH_VARARGS,
     "defer_release(image) -> bool: True when views hold the image; it is released after the last one."},
    {"release_record", tervolo_native::ReleaseRecord, METH_O,
     "release_record(obj): frees the Version_t or enumeration text object a pointer object holds."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef g_module = {PyModuleDef_HEAD_INIT, "_native", "Native helpers of the Tervolo extras.", -1, g_methods};

}  // namespace

PyMODINIT_FUNC PyInit__native() {
  if (_import_array() < 0) return nullptr;
  // The proxies this module unwraps are registered by the generated module.
  PyObject* generated = PyImport_ImportModule("_Tervolo");
  if (!generated) return nullptr;
  Py_DECREF(generated);
  PyObject* module = PyModule_Create(&g_module);
  if (module && !tervolo_native::InitPixelViews(module)) Py_CLEAR(module);
  return module;
}
