// A view holds a lease: a share of the pixel memory and of the image, so its bytes are never
// freed under it. A stream buffer is never handed to a later frame while a view shows it: the
// image's release is deferred until the last view of it is gone.
#include "pixel_view.h"

#define NO_IMPORT_ARRAY
// The same symbol as in module.cpp, so both share the NumPy function table that the module's
// initialisation fills; NO_IMPORT_ARRAY makes it a mere declaration here.
#define PY_ARRAY_UNIQUE_SYMBOL tervolo_native_ARRAY_API
#include <numpy/arrayobject.h>

#include <climits>
#include <memory>
#include <unordered_map>

#include "Corvane/ImagePtr.h"
#include "sdk_errors.h"
#include "swig_objects.h"

namespace tervolo_native {

namespace {

constexpr const char* kImageType = "Corvane::BasePtr< Corvane::IImage > *";

// Shared by the leases of all views made of the same pixels, and destroyed with the last of them.
// The destructor's body runs before the members go, so the image is still held when Release is
// called. An exception leaving a destructor would end the process, hence the catch.
struct Pin {
  Corvane::ImagePtr image;
  Corvane::PixelView pixels;
  bool releaseWhenDone = false;
  ~Pin() {
    if (!releaseWhenDone) return;
    try {
      image->Release();
    } catch (...) {
      // The stream already took it back (an aborted acquisition): nothing is lost.
    }
  }
};

// The live pins by image; only touched with the interpreter lock held.
std::unordered_map<const Corvane::IImage*, std::weak_ptr<Pin>>& Pins() {
  // Weak pointers, so that the map alone never keeps an image pinned. The map is never deleted,
  // which keeps it out of static destruction at exit.
  static auto* pins = new std::unordered_map<const Corvane::IImage*, std::weak_ptr<Pin>>();
  return *pins;
}

// The Python object set as the base of each array. It holds a pointer to a shared_ptr because
// PyObject_New runs no C++ constructors, so a shared_ptr member would start as raw memory.
struct Lease {
  PyObject_HEAD
  std::shared_ptr<Pin>* pin;
};

void LeaseDealloc(PyObject* self) {
  // Drops this view's share; if it was the last one, ~Pin runs here and may release the image.
  delete reinterpret_cast<Lease*>(self)->pin;
  Py_TYPE(self)->tp_free(self);
}

PyTypeObject g_leaseType = {PyVarObject_HEAD_INIT(nullptr, 0) "_tervolo._native.PixelLease"};

// Returns the NumPy type, or -1 with `bytes` left as it was. The 10, 12 and 14 bit types are read
// as whole 16-bit elements.
int ElementType(Corvane::PixelFormatIntType type, size_t& bytes) {
  switch (type) {
    case Corvane::IntType_UINT8: bytes = 1; return NPY_UINT8;
    case Corvane::IntType_INT8: bytes = 1; return NPY_INT8;
    case Corvane::IntType_UINT10:
    case Corvane::IntType_UINT12:
    case Corvane::IntType_UINT14:
    case Corvane::IntType_UINT16: bytes = 2; return NPY_UINT16;
    case Corvane::IntType_INT16: bytes = 2; return NPY_INT16;
    case Corvane::IntType_FLOAT32: bytes = 4; return NPY_FLOAT32;
    default: return -1;
  }
}

Corvane::BasePtr<Corvane::IImage>* ImageOf(PyObject* args, const char* name) {
  PyObject* object = nullptr;
  if (!PyArg_ParseTuple(args, name, &object)) return nullptr;
  return static_cast<Corvane::BasePtr<Corvane::IImage>*>(NativePointer(object, kImageType, "an image (ImagePtr)"));
}

// The address alone is not enough: the same buffer may come to be described with another size,
// stride or format.
bool SamePixels(const Corvane::PixelView& a, const Corvane::PixelView& b) {
  return a.data == b.data && a.width == b.width && a.height == b.height && a.stride == b.stride &&
         a.channels == b.channels && a.imageSize == b.imageSize && a.pixelFormat == b.pixelFormat &&
         a.encoded == b.encoded;
}

std::shared_ptr<Pin> PinOf(const Corvane::BasePtr<Corvane::IImage>& image) {
  auto& pins = Pins();
  // Expired entries are swept on each call, so the map does not grow with every image ever viewed.
  for (auto it = pins.begin(); it != pins.end();) it = it->second.expired() ? pins.erase(it) : std::next(it);
  Corvane::PixelView current = image->ViewPixels();  // refuses a released image
  auto found = pins.find(image.get());
  std::shared_ptr<Pin> pin = found == pins.end() ? nullptr : found->second.lock();
  // An image reused as a destination (Convert into it, ResetImage, DeepCopy) shows other
  // pixels: its earlier views keep theirs, new ones get a pin of the new pixels.
  if (pin && SamePixels(pin->pixels, current)) return pin;
  pin = std::make_shared<Pin>();
  pin->image = Corvane::ImagePtr(image);
  pin->pixels = std::move(current);
  // Replaces an entry whose pixels differ; the old pin lives on through its own leases.
  pins[image.get()] = pin;
  return pin;
}

}  // namespace

bool InitPixelViews(PyObject* module) {
  g_leaseType.tp_basicsize = sizeof(Lease);
  g_leaseType.tp_dealloc = LeaseDealloc;
  g_leaseType.tp_flags = Py_TPFLAGS_DEFAULT;
  g_leaseType.tp_doc = "Keeps an image's pixels, and its stream buffer, for the views made of them.";
  if (PyType_Ready(&g_leaseType) < 0) return false;
  // PyModule_AddObject takes over one reference when it succeeds, so the static type needs an
  // extra one.
  Py_INCREF(&g_leaseType);
  return PyModule_AddObject(module, "PixelLease", reinterpret_cast<PyObject*>(&g_leaseType)) == 0;
}

// Checks the image's layout against its buffer, then builds an array over the pixels without
// copying. The array owns a lease, the lease a share of the pin, and the pin the image, so the
// memory outlives the caller's own pointer.
PyObject* PixelView(PyObject*, PyObject* args) {
  auto* image = ImageOf(args, "O:pixel_view");
  if (!image) return nullptr;
  if (!image->IsValid()) {
    PyErr_SetString(PyExc_ValueError, "the image pointer is empty");
    return nullptr;
  }
  std::shared_ptr<Pin> pin;
  try {
    pin = PinOf(*image);
  } catch (const Corvane::Exception& e) {
    return RaiseSdkError(e);
  }
  const Corvane::PixelView& view = pin->pixels;
  size_t element = 0;
  const int typenum = ElementType(view.intType, element);
  if (typenum < 0 || view.encoded) {
    PyErr_SetString(PyExc_ValueError, "this pixel format is packed or compressed: it has no zero-copy view; "
                                      "use GetNDArray() or Convert() it first");
    return nullptr;
  }
  const size_t channels = view.channels > 1 ? view.channels : 1;
  const size_t rowBytes = view.width * channels * element;
  // The last row needs no padding: 640 x 480 one-byte pixels with a stride of 656 need 656 * 479 +
  // 640 = 314864 bytes. The ranges are tested first, so the products are used only for sizes
  // within them.
  if (view.width > INT_MAX || view.height > INT_MAX || view.stride > INT_MAX || channels > 16 ||
      (view.height > 0 && (view.data == nullptr || view.stride < rowBytes ||
                           view.imageSize < view.stride * (view.height - 1) + rowBytes))) {
    PyErr_SetString(PyExc_ValueError, "the image holds fewer bytes than its width, height and stride need");
    return nullptr;
  }
  npy_intp dims[3] = {static_cast<npy_intp>(view.height), static_cast<npy_intp>(view.width),
                      static_cast<npy_intp>(channels)};
  // Steps in bytes for row, column and channel; three one-byte channels give {stride, 3, 1}. With
  // one channel only the first two entries are used.
  npy_intp strides[3] = {static_cast<npy_intp>(view.stride), static_cast<npy_intp>(channels * element),
                         static_cast<npy_intp>(element)};
  auto* lease = PyObject_New(Lease, &g_leaseType);
  if (!lease) return nullptr;
  lease->pin = new std::shared_ptr<Pin>(pin);
  PyObject* array = PyArray_New(&PyArray_Type, channels > 1 ? 3 : 2, dims, typenum, strides,
                                const_cast<uint8_t*>(view.data), 0, 0, nullptr);  // flags 0: read-only
  // PyArray_SetBaseObject takes over the lease reference even when it fails, so the lease is
  // dropped separately only when no array was made.
  if (!array || PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(array), reinterpret_cast<PyObject*>(lease)) < 0) {
    Py_XDECREF(array);
    if (!array) Py_DECREF(lease);
    return nullptr;
  }
  return array;
}

// Marks the live pin so that ~Pin releases the image later. False means that no view holds it and
// nothing was deferred; asking again while views remain gives True and changes nothing.
PyObject* DeferRelease(PyObject*, PyObject* args) {
  auto* image = ImageOf(args, "O:defer_release");
  if (!image) return nullptr;
  auto found = Pins().find(image->get());
  std::shared_ptr<Pin> pin = found == Pins().end() ? nullptr : found->second.lock();
  if (!pin || pin->releaseWhenDone) {
    if (pin) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
  }
  pin->releaseWhenDone = true;
  Py_RETURN_TRUE;
}

}  // namespace tervolo_native
