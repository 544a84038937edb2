// The SDK object behind a Tervolo proxy, found through the type registry the generated module
// shares (the wrapper runtime's capsule), so this module needs no copy of the wrapper.
#pragma once

#include <Python.h>

namespace tervolo_native {

// The native pointer a proxy (or pointer object) holds for the registered type `type_name`
// (for instance "Corvane::GenApi::INodeMap *"); nullptr with TypeError set otherwise.
void* NativePointer(PyObject* object, const char* type_name, const char* what);

}  // namespace tervolo_native
