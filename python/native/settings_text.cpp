/*
 * Saves a node map's settings as text and writes such text back. Both entry points unwrap the node
 * map first, run the feature bag with the interpreter lock released, and turn C++ exceptions into
 * Python ones once the lock is held again. The macro must precede Python.h so that "s#" stores its
 * length as Py_ssize_t.
 */
#define PY_SSIZE_T_CLEAN
#include "settings_text.h"

#include <string>

#include "Corvane/GenApi/GenApi.h"
#include "sdk_errors.h"
#include "swig_objects.h"

namespace tervolo_native {

namespace {
constexpr const char* kNodeMapType = "Corvane::GenApi::INodeMap *";

// Values whose features depend on each other (a larger offset needs a smaller width first) may
// fail on the first pass and succeed on the next one; a fixed number of passes bounds the cost.
constexpr int kPasses = 3;
}  // namespace

PyObject* SettingsText(PyObject*, PyObject* args) {
  PyObject* object = nullptr;
  if (!PyArg_ParseTuple(args, "O:settings_text", &object)) return nullptr;
  auto* map = static_cast<Corvane::GenApi::INodeMap*>(NativePointer(object, kNodeMapType, "a node map (INodeMap)"));
  if (!map) return nullptr;
  std::string text;
  try {
    Py_BEGIN_ALLOW_THREADS
    try {
      Corvane::GenApi::CFeatureBag bag;
      bag.StoreToBag(map);
      text = bag.ToText();
    } catch (...) {
      // Takes the lock back before the exception leaves, because Py_END_ALLOW_THREADS is skipped
      // and the outer handlers call the Python API.
      Py_BLOCK_THREADS
      throw;
    }
    Py_END_ALLOW_THREADS
  } catch (const Corvane::Exception& e) {
    return RaiseSdkError(e);
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return nullptr;
  }
  // Bytes that are not valid UTF-8 become lone surrogates (0xE9 gives U+DCE9) instead of raising.
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
}

PyObject* ApplySettings(PyObject*, PyObject* args) {
  PyObject* object = nullptr;
  const char* text = nullptr;
  Py_ssize_t length = 0;
  if (!PyArg_ParseTuple(args, "Os#:apply_settings", &object, &text, &length)) return nullptr;
  auto* map = static_cast<Corvane::GenApi::INodeMap*>(NativePointer(object, kNodeMapType, "a node map (INodeMap)"));
  if (!map) return nullptr;
  const std::string content(text, static_cast<size_t>(length));
  Corvane::GenICam::gcstring_vector failures;
  try {
    Py_BEGIN_ALLOW_THREADS
    try {
      Corvane::GenApi::CFeatureBag bag;
      bag.FromText(content);
      for (int pass = 0; pass < kPasses; ++pass) {
        // Keeps only the last pass's failures: a value refused on pass 1 but set on pass 2 is not
        // reported.
        failures.clear();
        if (bag.LoadFromBag(map, true, &failures)) break;
      }
    } catch (...) {
      Py_BLOCK_THREADS
      throw;
    }
    Py_END_ALLOW_THREADS
  } catch (const Corvane::Exception& e) {
    return RaiseSdkError(e);
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return nullptr;
  }
  PyObject* list = PyList_New(0);
  for (size_t i = 0; list && i < failures.size(); ++i) {
    PyObject* item = PyUnicode_DecodeUTF8(failures[i].c_str(), static_cast<Py_ssize_t>(failures[i].size()), "surrogateescape");
    // PyList_Append takes its own reference, so item is dropped either way; on failure list
    // becomes null and the Python error stays set.
    if (!item || PyList_Append(list, item) < 0) {
      Py_XDECREF(item);
      Py_CLEAR(list);
      break;
    }
    Py_DECREF(item);
  }
  return list;
}

}  // namespace tervolo_native
