// Raw memory handed to the SDK together with a length (description ZIP data, user buffers).
// The SDK reads or writes as many bytes as the length says, so the module checks the length
// against what the argument really holds before the call:
// - None is a null pointer holding nothing;
// - an object with the buffer protocol (bytes, bytearray, a NumPy array, memoryview...) holds
//   its own length; user buffers must be writable and contiguous;
// - a wrapped pointer object holds the size of the object it points to, where the module
//   knows that type; a bare pointer of unknown extent holds nothing the module can vouch for.
%{
#include <cstring>
#include <memory>

namespace tervolo {

// Bytes of the objects a Python program can make and pass as a wrapped pointer.
static size_t KnownExtent(swig_type_info *type) {
  struct Entry {
    const char *name;
    size_t size;
  };
  static const Entry kTypes[] = {
      {"Corvane::GenICam::gcstring *", sizeof(Corvane::GenICam::gcstring)},
      {"Corvane::LibraryVersion *", sizeof(Corvane::LibraryVersion)},
  };
  if (type == NULL || type->name == NULL) return 0;
  for (const Entry &entry : kTypes) {
    swig_type_info *known = SWIG_TypeQuery(entry.name);
    if (known == type) return entry.size;
  }
  return 0;
}

// Releases a buffer view with the interpreter lock, from whichever thread lets go of it.
static void ReleaseView(Py_buffer *view) {
  if (InterpreterRunning()) {
    PyGILState_STATE gil = PyGILState_Ensure();
    PyBuffer_Release(view);
    PyGILState_Release(gil);
  }
  delete view;
}

class RawMemory {
public:
  // Takes the argument; false with a Python error set when it is not usable memory.
  bool Take(PyObject *input, bool writable, const char *function, int argument, const char *declared) {
    if (input == Py_None) return true;
    if (PyObject_CheckBuffer(input)) {
      std::unique_ptr<Py_buffer> view(new Py_buffer());
      const int flags = writable ? (PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) : PyBUF_C_CONTIGUOUS;
      if (PyObject_GetBuffer(input, view.get(), flags) < 0) return false;
      m_data = view->buf;
      m_size = (size_t)view->len;
      m_keeper = std::shared_ptr<void>(view.release(), [](void *v) { ReleaseView(static_cast<Py_buffer *>(v)); });
      return true;
    }
    void *pointer = 0;
    if (!SWIG_IsOK(SWIG_ConvertPtr(input, &pointer, 0, 0))) {
      PyErr_Format(PyExc_TypeError, "in method '%s', argument %d of type '%s'", function, argument, declared);
      return false;
    }
    SwigPyObject *wrapped = SWIG_Python_GetSwigThis(input);
    m_data = pointer;
    m_size = pointer ? KnownExtent(wrapped ? wrapped->ty : NULL) : 0;
    return true;
  }

  // Refuses a length beyond what the argument holds (the SDK would read or write past it).
  bool Holds(unsigned long long length, const char *function) const {
    if (length <= m_size) return true;
    std::string message = std::string(function) + ": the memory given holds " + std::to_string(m_size) +
                          " bytes, fewer than the " + std::to_string(length) +
                          " claimed; pass a bytes-like object (bytes, bytearray, a NumPy array) of that size";
    namespace literals = Corvane::BindingLiterals;
    RaiseCorvaneException(Corvane::Exception(__LINE__, literals::kWrapperSource, function, literals::kBuildDate,
                                             literals::kBuildTime,
                                             message.c_str(), Corvane::CORVANE_ERR_BUFFER_TOO_SMALL));
    return false;
  }

  void *Data() const { return m_data; }
  // Keeps buffer memory alive for as long as the SDK uses it (empty for other arguments).
  const std::shared_ptr<void> &Keeper() const { return m_keeper; }

private:
  void *m_data = NULL;
  size_t m_size = 0;
  std::shared_ptr<void> m_keeper;
};

}  // namespace tervolo
%}

// In dispatch these arguments match None, any wrapped pointer and any buffer.
%define TERVOLO_RAW_MEMORY(Declaration, Writable, Length)
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) Declaration {
  void *vptr = 0;
  $1 = $input == Py_None || PyObject_CheckBuffer($input) || SWIG_IsOK(SWIG_ConvertPtr($input, &vptr, 0, 0));
}
%typemap(in) Declaration (tervolo::RawMemory memory) {
  if (!memory.Take($input, Writable, "$symname", $argnum, "$1_type")) SWIG_fail;
  $1 = ($1_ltype)memory.Data();
}
// The length follows the memory argument (argument 2 after self in every method that has one).
%typemap(check) Length {
  if (!memory2.Holds((unsigned long long)$1, "$symname")) SWIG_fail;
}
%enddef

TERVOLO_RAW_MEMORY(const void *zipData, false, size_t zipSize)
TERVOLO_RAW_MEMORY(void *const pMemBuffers, true, uint64_t totalSize)

// User buffers lent as a buffer object stay alive while the camera may write into them.
%{
namespace tervolo {
inline Corvane::ICameraBase &CameraOf(Corvane::ICameraBase *camera) { return *camera; }
inline Corvane::ICameraBase &CameraOf(Corvane::BasePtr<Corvane::Camera, Corvane::ICameraBase> *pointer) {
  return *pointer->operator->();
}
}  // namespace tervolo
%}
%feature("action") SetUserBuffers(void *const,uint64_t) {
  tervolo::CameraOf(arg1).SetUserBuffers(arg2, arg3, memory2.Keeper());
}
