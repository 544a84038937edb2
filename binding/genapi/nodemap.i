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
%exception Corvane::GenApi::NodeMap::~NodeMap {
  if (tervolo::IsCollectorCall(obj0)) {
    $action
  } else {
    try {
      SWIG_PYTHON_THREAD_BEGIN_ALLOW;
      arg1->Destroy();
    } catch (const Corvane::Exception& e) {
      tervolo::RaiseCorvaneException(e);
      SWIG_fail;
    }
    SwigPyObject *owner = SWIG_Python_GetSwigThis(obj0);
    if (owner) owner->own = SWIG_POINTER_OWN;
  }
}
namespace std {
class ostream;
class istream;
}
%include "Corvane/GenApi/NodeMap.h"
%include "Corvane/GenApi/FeatureBag.h"
