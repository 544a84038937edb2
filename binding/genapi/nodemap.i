// NodeMap, the node map a program makes itself, and the feature bag.
%ignore Corvane::GenApi::NodeMap::operator new;
%ignore Corvane::GenApi::NodeMap::operator delete;
%ignore Corvane::GenApi::CFeatureBag::operator new;
%ignore Corvane::GenApi::CFeatureBag::operator delete;
%ignore Corvane::GenApi::CFeatureBag::ToText;
%ignore Corvane::GenApi::CFeatureBag::FromText;
%rename(__lshift__) Corvane::GenApi::operator<<;
%rename(__rshift__) Corvane::GenApi::operator>>;

// Deleting a NodeMap explicitly while Python may still hold its nodes empties it (its nodes then
// refuse every call) and leaves the object to the last reference; only the collector, when no
// node refers to it any more, frees it.
// The destructor converts its argument without disowning it, so that the collector's call (a
// temporary that does not own the map) and an explicit call (an owner) stay apart.
%typemap(in) Corvane::GenApi::NodeMap *self (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, 0);
  if (!SWIG_IsOK(res)) {
    SWIG_exception_fail(SWIG_ArgError(res), "in method '$symname', argument $argnum of type '$type'");
  }
  $1 = reinterpret_cast< $ltype >(argp);
}
%exception Corvane::GenApi::NodeMap::~NodeMap {
  SwigPyObject *target = SWIG_Python_GetSwigThis(obj0);
  if (tervolo::IsCollectorCall(obj0, SWIGTYPE_p_Corvane__GenApi__NodeMap)) {
    $action
  } else if (!target || target->ty != SWIGTYPE_p_Corvane__GenApi__NodeMap) {
    // A node holds its map in its chain; it is not the map.
    PyErr_SetString(PyExc_TypeError, "delete_NodeMap takes a NodeMap");
    SWIG_fail;
  } else {
    try {
      SWIG_PYTHON_THREAD_BEGIN_ALLOW;
      arg1->Destroy();
    } catch (const Corvane::Exception& e) {
      tervolo::RaiseCorvaneException(e);
      SWIG_fail;
    }
    target->own = SWIG_POINTER_OWN;
  }
}
namespace std {
class ostream;
class istream;
}
%include "Corvane/GenApi/NodeMap.h"
%include "Corvane/GenApi/FeatureBag.h"
