// Node proxies point into a node map without owning it. So that a node proxy can never outlive
// the map it points into, every node handed to Python carries an "_owner" attribute: the NodeMap
// proxy it came from (directly, or through the node, pointer or list it was reached from). A bare
// pointer object (what the flat functions return) has no attributes: it holds the owner's pointer
// object in its chain instead. The map is freed only when the last such reference is gone.
%{
namespace tervolo {

// The object that keeps self's node map alive: self's own _owner, or self when it is a NodeMap.
// New reference, or NULL when there is none.
// self's "_owner" attribute (new reference), or NULL without an error when it has none: most
// objects asked have none, and raising and clearing an AttributeError each time costs more
// than the rest of a node lookup.
static PyObject *OwnerAttribute(PyObject *self) {
  static PyObject *name = PyUnicode_InternFromString("_owner");
  PyObject *owner = NULL;
#if PY_VERSION_HEX >= 0x030D0000
  const int found = PyObject_GetOptionalAttr(self, name, &owner);
#else
  const int found = _PyObject_LookupAttr(self, name, &owner);
#endif
  if (found < 0) PyErr_Clear();
  return found > 0 ? owner : NULL;
}

static PyObject *NodeOwnerOf(PyObject *self, swig_type_info *nodeMapType) {
  if (!self || self == Py_None) return NULL;
  PyObject *owner = OwnerAttribute(self);
  if (owner) {
    if (owner != Py_None) return owner;
    Py_DECREF(owner);
    return NULL;
  }
  void *map = 0;
  if (SWIG_IsOK(SWIG_ConvertPtr(self, &map, nodeMapType, 0)) && map) {
    Py_INCREF(self);
    return self;
  }
  return NULL;
}

// Gives a node proxy made from self the owner of self.
static void TieNode(PyObject *result, PyObject *self, swig_type_info *nodeMapType) {
  if (!result || result == Py_None) return;
  PyObject *owner = NodeOwnerOf(self, nodeMapType);
  if (!owner) return;
  if (PyObject_SetAttrString(result, "_owner", owner) < 0) {
    PyErr_Clear();
    SwigPyObject *node = SWIG_Python_GetSwigThis(result);
    SwigPyObject *held = SWIG_Python_GetSwigThis(owner);
    if (node && held && (PyObject *)node == result && node != held && !node->next) {
      Py_INCREF((PyObject *)held);
      node->next = (PyObject *)held;  // released by SWIG with the node's pointer object
    }
  }
  Py_DECREF(owner);
}

// The collector's call of a destructor passes a temporary pointer object of the class that
// does not own its pointer; an explicit call passes the proxy or its owning "this" (or, from a
// hostile caller, a node whose chain holds the map: never taken for the collector).
static bool IsCollectorCall(PyObject *obj, swig_type_info *type) {
  SwigPyObject *sobj = SWIG_Python_GetSwigThis(obj);
  return sobj && (PyObject *)sobj == obj && !sobj->own && sobj->ty == type;
}

}  // namespace tervolo
%}

// Every interface pointer or reference a method returns is tied to the owner of its self.
%define TERVOLO_NODE_RESULT(Type)
%typemap(out) Type *, Type & {
  $result = SWIG_NewPointerObj(SWIG_as_voidptr($1), $descriptor, 0);
  tervolo::TieNode($result, obj0, $descriptor(Corvane::GenApi::NodeMap *));
}
%enddef
TERVOLO_NODE_RESULT(Corvane::GenApi::IBase)
TERVOLO_NODE_RESULT(Corvane::GenApi::INode)
TERVOLO_NODE_RESULT(Corvane::GenApi::IValue)
TERVOLO_NODE_RESULT(Corvane::GenApi::ISelector)
TERVOLO_NODE_RESULT(Corvane::GenApi::IInteger)
TERVOLO_NODE_RESULT(Corvane::GenApi::IFloat)
TERVOLO_NODE_RESULT(Corvane::GenApi::IString)
TERVOLO_NODE_RESULT(Corvane::GenApi::IBoolean)
TERVOLO_NODE_RESULT(Corvane::GenApi::ICommand)
TERVOLO_NODE_RESULT(Corvane::GenApi::IRegister)
TERVOLO_NODE_RESULT(Corvane::GenApi::ICategory)
TERVOLO_NODE_RESULT(Corvane::GenApi::IEnumeration)
TERVOLO_NODE_RESULT(Corvane::GenApi::IEnumEntry)
TERVOLO_NODE_RESULT(Corvane::GenApi::INodeMap)
TERVOLO_NODE_RESULT(Corvane::GenApi::INodeMapDyn)
TERVOLO_NODE_RESULT(Corvane::GenApi::IDeviceInfo)

// The same for node lists returned as Python lists: each element carries the owner.
%define TERVOLO_NODE_LIST_RESULT(ListType, ElementType, Name)
%typemap(in, numinputs=0) ListType &Name (ListType temp) {
  $1 = &temp;
}
%typemap(argout) ListType &Name {
  PyObject *list = PyList_New(0);
  if (!list) SWIG_fail;
  for (size_t i = 0; i < $1->size(); ++i) {
    PyObject *item = SWIG_NewPointerObj(SWIG_as_voidptr((*$1)[i]), $descriptor(ElementType *), 0);
    if (!item) { Py_DECREF(list); SWIG_fail; }
    tervolo::TieNode(item, obj0, $descriptor(Corvane::GenApi::NodeMap *));
    if (PyList_Append(list, item) < 0) { Py_DECREF(item); Py_DECREF(list); SWIG_fail; }
    Py_DECREF(item);
  }
  Py_DECREF($result);
  $result = list;
}
%enddef
