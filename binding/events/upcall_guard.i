// A Python handler may be dropped at any moment, on any thread, even from inside its own
// callback. Two rules keep that from ever reaching freed memory:
// - a callback in progress holds a reference to its Python object, so the object and the
//   native handler with it outlive the call, however the callback ends;
// - a handler being destroyed first leaves every registry, waiting (without the interpreter
//   lock) for callbacks that already started on other threads; such a callback finds its
//   Python object already dying (no references left) and returns without calling it.
%{
namespace tervolo {

class UpcallGuard {
public:
  // Needs the interpreter lock.
  explicit UpcallGuard(const Swig::Director *director) {
    PyObject *self = director->swig_get_self();
    // An object without references is being deallocated: its handler is on its way out.
    if (self && Py_REFCNT(self) > 0) {
      Py_INCREF(self);
      m_self = self;
    }
    m_refused = self != NULL && m_self == NULL;
  }
  ~UpcallGuard() { Py_XDECREF(m_self); }
  UpcallGuard(const UpcallGuard &) = delete;
  UpcallGuard &operator=(const UpcallGuard &) = delete;
  // True when the callback must not run.
  bool Refused() const { return m_refused; }

private:
  PyObject *m_self = NULL;
  bool m_refused = false;
};

// The destructor of a handler proxy, run with the interpreter lock released.
template <class Handler>
void DestroyHandler(Handler *handler) {
  handler->LeaveAllRegistries();
  delete handler;
}

}  // namespace tervolo
%}

// The callback arguments of the handler classes, converted as usual, then the guard.
%define TERVOLO_GUARDED_CALLBACK_ARGUMENT(Declaration, Conversion)
%typemap(directorin) Declaration %{
  $input = Conversion;
  tervolo::UpcallGuard tervolo_upcall_guard(this);
  if (tervolo_upcall_guard.Refused()) return;
%}
%enddef
TERVOLO_GUARDED_CALLBACK_ARGUMENT(uint64_t serialNumber, PyLong_FromUnsignedLongLong($1))
TERVOLO_GUARDED_CALLBACK_ARGUMENT(std::string interfaceID, SWIG_From_std_string(static_cast< std::string >($1)))
TERVOLO_GUARDED_CALLBACK_ARGUMENT(Corvane::GenICam::gcstring eventName,
  SWIG_NewPointerObj(SWIG_as_voidptr(new Corvane::GenICam::gcstring((const Corvane::GenICam::gcstring &)$1)), $&descriptor, SWIG_POINTER_OWN))
TERVOLO_GUARDED_CALLBACK_ARGUMENT(Corvane::ImagePtr image,
  SWIG_NewPointerObj(SWIG_as_voidptr(new Corvane::ImagePtr((const Corvane::ImagePtr &)$1)), $&descriptor, SWIG_POINTER_OWN))
TERVOLO_GUARDED_CALLBACK_ARGUMENT(Corvane::ImageList imageList,
  SWIG_NewPointerObj(SWIG_as_voidptr(new Corvane::ImageList((const Corvane::ImageList &)$1)), $&descriptor, SWIG_POINTER_OWN))
TERVOLO_GUARDED_CALLBACK_ARGUMENT(Corvane::LoggingEventDataPtr eventPtr,
  SWIG_NewPointerObj(SWIG_as_voidptr(new Corvane::LoggingEventDataPtr((const Corvane::LoggingEventDataPtr &)$1)), $&descriptor, SWIG_POINTER_OWN))

// Handler proxies (of the SDK's handler class Corvane::Name) leave their registries before
// destruction begins.
%define TERVOLO_GUARDED_HANDLER_DESTRUCTOR(Name)
%feature("action") Corvane::Name::~Name %{
  tervolo::DestroyHandler(arg1);
%}
%enddef
