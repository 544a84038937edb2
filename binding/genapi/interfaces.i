// The GenApi node interfaces. Python never creates or destroys them: every proxy is a
// borrowed reference to a node of a node map.
namespace Corvane {
namespace GenApi {
struct IPort;
struct INodeMap;
class CNodeCallback;
typedef int64_t CallbackHandleType;
typedef void *NodeHandle;
typedef void *NodeMapHandle;
typedef void *FeatureBagHandle;
typedef Corvane::GenICam::gcstring_vector StringList_t;
}
}

// Node lists that the SDK fills come back as Python lists.
TERVOLO_NODE_LIST_RESULT(Corvane::GenApi::node_vector, Corvane::GenApi::INode, Nodes)
TERVOLO_NODE_LIST_RESULT(Corvane::GenApi::node_vector, Corvane::GenApi::INode, Entries)
TERVOLO_NODE_LIST_RESULT(Corvane::GenApi::value_vector, Corvane::GenApi::IValue, Features)
TERVOLO_NODE_LIST_RESULT(Corvane::GenApi::value_vector, Corvane::GenApi::IValue, SelectorList)

// Register reads: a length in, a new unsigned 8-bit array out.
%{
namespace tervolo {

// The kind of a Python object, as the register buffer messages name it.
static const char *PythonKind(PyObject *obj) {
  if (obj == NULL) return "C NULL value";
  if (obj == Py_None) return "Python None";
  if (PyCallable_Check(obj)) return "callable";
  if (PyBytes_Check(obj)) return "string";
  if (PyLong_Check(obj)) return "int";
  if (PyFloat_Check(obj)) return "float";
  if (PyDict_Check(obj)) return "dict";
  if (PyList_Check(obj)) return "list";
  if (PyTuple_Check(obj)) return "tuple";
  return "unknown type";
}

}  // namespace tervolo
%}

%typemap(in, numinputs=1) (uint8_t *pBuffer, int64_t Length) (PyObject *regout = NULL) {
  if (!PyLong_Check($input)) {
    PyErr_Format(PyExc_TypeError, "Int dimension expected.  '%s' given.", tervolo::PythonKind($input));
    SWIG_fail;
  }
  long length = PyLong_AsLong($input);
  if (length == -1 && PyErr_Occurred()) SWIG_fail;
  npy_intp dims[1] = {(npy_intp)length};
  regout = PyArray_SimpleNew(1, dims, NPY_UINT8);
  if (!regout) SWIG_fail;
  $1 = ($1_ltype)PyArray_DATA((PyArrayObject *)regout);
  $2 = (int64_t)length;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INT64) (uint8_t *pBuffer, int64_t Length) "$1 = 1;"
%typemap(argout) (uint8_t *pBuffer, int64_t Length) {
  Py_DECREF($result);
  $result = regout$argnum;
  regout$argnum = NULL;
}
%typemap(freearg) (uint8_t *pBuffer, int64_t Length) "Py_XDECREF(regout$argnum);"

// Register writes: any one-dimensional array or sequence, converted to unsigned 8-bit.
%typemap(typecheck, precedence=SWIG_TYPECHECK_INT8_ARRAY) (const uint8_t *pBuffer, int64_t Length) {
  $1 = PyArray_Check($input) || PySequence_Check($input);
}
%typemap(in) (const uint8_t *pBuffer, int64_t Length) (PyArrayObject *regin = NULL) {
  regin = (PyArrayObject *)PyArray_FROM_OTF($input, NPY_UINT8, NPY_ARRAY_IN_ARRAY | NPY_ARRAY_FORCECAST);
  if (!regin) SWIG_fail;
  if (PyArray_NDIM(regin) != 1) {
    PyErr_Format(PyExc_TypeError, "Array must have %d dimensions.  Given array has %d dimensions", 1,
                 PyArray_NDIM(regin));
    SWIG_fail;
  }
  $1 = ($1_ltype)PyArray_DATA(regin);
  $2 = (int64_t)PyArray_SIZE(regin);
}
%typemap(freearg) (const uint8_t *pBuffer, int64_t Length) "Py_XDECREF(regin$argnum);"

// The SDK's operators that Python has no use for.
%ignore Corvane::GenApi::IInteger::operator=;
%ignore Corvane::GenApi::IFloat::operator=;
%ignore Corvane::GenApi::IString::operator=;
%ignore Corvane::GenApi::IBoolean::operator=;
%ignore Corvane::GenApi::IEnumeration::operator=;

%include "Corvane/GenApi/IBase.h"
%include "Corvane/GenApi/ISelector.h"
%include "Corvane/GenApi/IReference.h"

// INode as the generator sees it: its bases reduced to the ones Python can order (ISelector
// already derives from IBase).
namespace Corvane {
namespace GenApi {
struct INode : virtual public ISelector, virtual public IReference {
  virtual Corvane::GenICam::gcstring GetName(bool FullQualified = false) const = 0;
  virtual ENameSpace GetNameSpace() const = 0;
  virtual EVisibility GetVisibility() const = 0;
  virtual void InvalidateNode() = 0;
  virtual bool IsCachable() const = 0;
  virtual EYesNo IsAccessModeCacheable() const = 0;
  virtual ECachingMode GetCachingMode() const = 0;
  virtual int64_t GetPollingTime() const = 0;
  virtual Corvane::GenICam::gcstring GetToolTip() const = 0;
  virtual Corvane::GenICam::gcstring GetDescription() const = 0;
  virtual Corvane::GenICam::gcstring GetDisplayName() const = 0;
  virtual Corvane::GenICam::gcstring GetDeviceName() const = 0;
  virtual void GetChildren(NodeList_t &Children, ELinkType LinkType = ctReadingChildren) const = 0;
  virtual void GetParents(NodeList_t &Parents) const = 0;
  virtual CallbackHandleType RegisterCallback(CNodeCallback *pCallback) = 0;
  virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
  virtual INodeMap *GetNodeMap() const = 0;
  virtual Corvane::GenICam::gcstring GetEventID() const = 0;
  virtual bool IsStreamable() const = 0;
  virtual void GetPropertyNames(Corvane::GenICam::gcstring_vector &PropertyNames) const = 0;
  virtual bool GetProperty(const Corvane::GenICam::gcstring &PropertyName, Corvane::GenICam::gcstring &ValueStr,
                           Corvane::GenICam::gcstring &AttributeStr) = 0;
  virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
  virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
  virtual INode *GetAlias() const = 0;
  virtual INode *GetCastAlias() const = 0;
  virtual Corvane::GenICam::gcstring GetDocuURL() const = 0;
  virtual bool IsDeprecated() const = 0;
  virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
  virtual bool IsFeature() const = 0;
  bool operator==(int nullPtr) const;
  bool operator!=(int nullPtr) const;
protected:
  virtual ~INode();
};
}
}

%include "Corvane/GenApi/IValue.h"
%include "Corvane/GenApi/ICategory.h"
%include "Corvane/GenApi/IInteger.h"
%include "Corvane/GenApi/IFloat.h"
%include "Corvane/GenApi/IString.h"
%include "Corvane/GenApi/IBoolean.h"
%include "Corvane/GenApi/ICommand.h"
%include "Corvane/GenApi/IEnumEntry.h"
%include "Corvane/GenApi/IEnumeration.h"
%include "Corvane/GenApi/IRegister.h"
%include "Corvane/GenApi/INodeMap.h"
%include "Corvane/GenApi/INodeMapDyn.h"
// The version record has no destructor entry of its own; its proxy frees it (see genapi.i).
%nodefaultdtor Corvane::GenICam::Version_t;
TERVOLO_RELEASED_BY_EXTRAS(Corvane::GenICam::Version_t)
%include "Corvane/GenICam/Version.h"
%include "Corvane/GenApi/IDeviceInfo.h"
%include "Corvane/GenApi/IDestroy.h"
%include "Corvane/GenApi/ISelectorDigit.h"
