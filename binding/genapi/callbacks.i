// Node callbacks: a Python subclass of NodeCallback implements CallbackFunction(node);
// RegisterNodeCallback and DeregisterNodeCallback keep a stack of its registrations.
// The frame's director error handling must be in place before the director class is declared.
%include "events/directors.i"
%feature("director") NodeCallback;
TERVOLO_DIRECTOR_METHOD(NodeCallback::CallbackFunction)

// The abstract callback that a node stores (the argument of INode::RegisterCallback) is a
// registered type only, with no Python class: Python registers through NodeCallback, and the
// node disposes of its callbacks itself.

// A callback is never called once its object is gone: its end undoes every registration it
// still has.
%exception NodeCallback::~NodeCallback {
  {
    SWIG_PYTHON_THREAD_BEGIN_ALLOW;
    for (;;) {
      Corvane::GenApi::CallbackHandleType handle;
      try {
        handle = arg1->GetCallbackAddr();
      } catch (const Corvane::Exception &) {
        break;
      }
      try {
        Corvane::GenApi::Deregister(handle);
      } catch (const Corvane::Exception &) {
      }
    }
  }
  $action
}

class NodeCallback {
public:
  NodeCallback();
  virtual ~NodeCallback();
  virtual void CallbackFunction(Corvane::GenApi::INode *node) = 0;
};

void RegisterNodeCallback(Corvane::GenApi::INode *pNode, NodeCallback &f);
void DeregisterNodeCallback(NodeCallback &f);
