#include "records.h"

#include <cstring>

#include "Corvane/GenApi/EnumClasses.h"
#include "Corvane/GenICam/Version.h"
#include "swigpyrun.h"

namespace tervolo_native {
namespace {

// Deletes the object when the dying pointer object holds one of type T (registered under the
// mangled name `type_name`). Only the pointer object's own fields are read: this runs while
// objects are destroyed, the interpreter's finalisation included, when nothing may be imported
// or created.
template <class T>
bool Release(SwigPyObject* object, const char* type_name) {
  if (!object->ty || !object->ty->name || std::strcmp(object->ty->name, type_name) != 0) return false;
  delete static_cast<T*>(object->ptr);
  return true;
}

}  // namespace

PyObject* ReleaseRecord(PyObject*, PyObject* object) {
  // The wrapper runtime calls a one-argument destructor with the dying pointer object itself (no
  // references left); any other caller would free a record that something still uses.
  if (Py_REFCNT(object) != 0 || std::strcmp(Py_TYPE(object)->tp_name, "SwigPyObject") != 0) {
    PyErr_SetString(PyExc_TypeError, "release_record runs only as the destructor of a record's pointer object");
    return nullptr;
  }
  SwigPyObject* pointer = reinterpret_cast<SwigPyObject*>(object);
  namespace G = Corvane::GenApi;
  bool released = Release<Corvane::GenICam::Version_t>(pointer, "_p_Corvane__GenICam__Version_t") ||
                  Release<G::ESignClass>(pointer, "_p_Corvane__GenApi__ESignClass") ||
                  Release<G::EEndianessClass>(pointer, "_p_Corvane__GenApi__EEndianessClass") ||
                  Release<G::ERepresentationClass>(pointer, "_p_Corvane__GenApi__ERepresentationClass") ||
                  Release<G::EVisibilityClass>(pointer, "_p_Corvane__GenApi__EVisibilityClass") ||
                  Release<G::EAccessModeClass>(pointer, "_p_Corvane__GenApi__EAccessModeClass") ||
                  Release<G::ECachingModeClass>(pointer, "_p_Corvane__GenApi__ECachingModeClass") ||
                  Release<G::ENameSpaceClass>(pointer, "_p_Corvane__GenApi__ENameSpaceClass") ||
                  Release<G::EYesNoClass>(pointer, "_p_Corvane__GenApi__EYesNoClass") ||
                  Release<G::EStandardNameSpaceClass>(pointer, "_p_Corvane__GenApi__EStandardNameSpaceClass") ||
                  Release<G::ESlopeClass>(pointer, "_p_Corvane__GenApi__ESlopeClass") ||
                  Release<G::EDisplayNotationClass>(pointer, "_p_Corvane__GenApi__EDisplayNotationClass") ||
                  Release<G::EInputDirectionClass>(pointer, "_p_Corvane__GenApi__EInputDirectionClass") ||
                  Release<G::EGenApiSchemaVersionClass>(pointer, "_p_Corvane__GenApi__EGenApiSchemaVersionClass");
  if (!released) {
    PyErr_SetString(PyExc_TypeError, "release_record: the pointer object holds no Version_t or enumeration text object");
    return nullptr;
  }
  Py_RETURN_NONE;
}

}  // namespace tervolo_native
