// A node map's settings as feature-bag text, and that text written back.
#pragma once

#include <Python.h>

namespace tervolo_native {

// settings_text(nodemap) -> str: the streamable features and their values, selectors expanded.
PyObject* SettingsText(PyObject* self, PyObject* args);
// apply_settings(nodemap, text) -> list of str: writes the values; returns what could not be set.
PyObject* ApplySettings(PyObject* self, PyObject* args);

}  // namespace tervolo_native
