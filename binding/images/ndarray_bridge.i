// The NumPy image bridge: image pixels out as NumPy arrays (GetNDArray, GetData), NumPy
// arrays in as pixel data (the pData forms of Image.Create and ResetImage). Errors raised
// here name the source the module's users know them by (BindingLiterals::kImageSource).
%{
#include <climits>
#include <cstring>
#include <memory>

namespace tervolo {


Corvane::Exception ImageError(int line, const char* function, const char* message, Corvane::Error code) {
  return Corvane::Exception(line, Corvane::BindingLiterals::kImageSource, function, Corvane::BindingLiterals::kBuildDate,
                            Corvane::BindingLiterals::kBuildTime, message, code);
}

// The element type GetNDArray gives each sample type; -1 where it refuses (packed and
// unknown layouts). GetData falls back to bytes instead.
int NdArrayElementType(Corvane::PixelFormatIntType type) {
  switch (type) {
    case Corvane::IntType_UINT8: return NPY_UINT8;
    case Corvane::IntType_INT8: return NPY_INT8;
    case Corvane::IntType_UINT10:
    case Corvane::IntType_UINT12:
    case Corvane::IntType_UINT14:
    case Corvane::IntType_UINT16: return NPY_UINT16;
    default: return -1;
  }
}

int DataElementType(Corvane::PixelFormatIntType type) {
  if (type == Corvane::IntType_FLOAT32) return NPY_FLOAT32;
  const int element = NdArrayElementType(type);
  return element < 0 ? NPY_UINT8 : element;
}

// The pixel formats GetNDArray turns into arrays: byte-aligned, interleaved layouts.
bool NdArrayAcceptsFormat(long format) {
  switch (format) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 18: case 24: case 27: case 28:
    case 42: case 43: case 44: case 45:
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55:
    case 56: case 57: case 59: case 61: case 62: case 63: case 65: case 69: case 72: case 73:
    case 78: case 80: case 82: case 83: case 85: case 87: case 89: case 90:
    case 92: case 93: case 94: case 95: case 96: case 97: case 98: case 99:
    case 100: case 101: case 102: case 103:
    case 182: case 183: case 185: case 197: case 198: case 213: case 214: case 216: case 229:
    case 245: case 246:
      return true;
    default:
      return false;
  }
}

// A new read-only array that NumPy allocated and owns, made with the interpreter lock taken
// for the call; null with the Python error set when NumPy fails (a memory error is cleared
// and reported as the SDK's out-of-memory error by the caller). The copy into it is ours.
PyArrayObject* NewOwnedArray(int typenum, int nd, npy_intp* dims, bool& outOfMemory) {
  outOfMemory = false;
  PyGILState_STATE gil = PyGILState_Ensure();
  PyArray_Descr* descr = PyArray_DescrFromType(typenum);
  PyObject* array = descr ? PyArray_NewFromDescr(&PyArray_Type, descr, nd, dims, NULL, NULL, 0, NULL) : NULL;
  if (array == NULL && PyErr_ExceptionMatches(PyExc_MemoryError)) {
    PyErr_Clear();
    outOfMemory = true;
  }
  if (array != NULL) PyArray_CLEARFLAGS((PyArrayObject*)array, NPY_ARRAY_WRITEABLE);
  PyGILState_Release(gil);
  return (PyArrayObject*)array;
}

// Holds a NumPy array for exactly as long as an image uses its memory. The image may let go
// on any thread, with or without the interpreter lock, so the release takes it itself.
void ReleaseArray(PyObject* array) {
  if (!InterpreterRunning()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_DECREF(array);
  PyGILState_Release(gil);
}

// Pixel data is numbers: an array of objects would hand the image pointer values, and text or
// record arrays have no pixel meaning.
inline bool HoldsNumericSamples(PyArrayObject* array) {
  const int type = PyArray_TYPE(array);
  return PyTypeNum_ISBOOL(type) || PyTypeNum_ISINTEGER(type) || PyTypeNum_ISFLOAT(type);
}

// The pData argument: a NumPy array (or subclass) whose memory the image will use.
// A non-contiguous array is first copied into a contiguous one, which the image then holds.
class LentArray {
public:
  bool Take(PyObject* input) {
    PyArrayObject* contiguous = PyArray_GETCONTIGUOUS((PyArrayObject*)input);  // new reference
    if (contiguous == NULL) return false;
    m_data.data = PyArray_DATA(contiguous);
    m_data.capacity = (size_t)PyArray_NBYTES(contiguous);
    m_data.keeper = std::shared_ptr<void>((void*)contiguous, [](void* array) { ReleaseArray((PyObject*)array); });
    return true;
  }
  const Corvane::LentPixelData& Lent() const { return m_data; }

private:
  Corvane::LentPixelData m_data;
};

// The receiver of a pData ResetImage, whichever family the call came through.
inline Corvane::IImage& ImageOf(Corvane::IImage* image) { return *image; }
inline Corvane::IImage& ImageOf(Corvane::BasePtr<Corvane::IImage>* pointer) { return *pointer->operator->(); }

}  // namespace tervolo
%}

// pData: any NumPy array passes overload resolution; the form itself refuses anything else.
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) void* pData "$1 = 1;"
%typemap(in) void* pData (tervolo::LentArray lent) {
  if (!PyArray_Check($input)) {
    tervolo::RaiseCorvaneException(tervolo::ImageError(Corvane::BindingLiterals::kLineNotAnArray, __func__, "Last argument is not a NumPy array.",
                                                       Corvane::CORVANE_ERR_INVALID_PARAMETER));
    SWIG_fail;
  }
  if (!tervolo::HoldsNumericSamples((PyArrayObject*)$input)) {
    tervolo::RaiseCorvaneException(tervolo::ImageError(
        Corvane::BindingLiterals::kLineNotNumeric, __func__, "The pixel data array must hold numbers (integer, float or bool), not objects, text or records.",
        Corvane::CORVANE_ERR_INVALID_PARAMETER));
    SWIG_fail;
  }
  if (!lent.Take($input)) SWIG_fail;
  $1 = lent.Lent().data;
}

// The pData forms hand the SDK the array's memory together with its size and the reference
// that keeps it alive, so that the image holds the array exactly as long as it uses it.
%feature("action") Corvane::Image::Create(size_t,size_t,size_t,size_t,PixelFormatEnums,void *) {
  result = Corvane::Image::Create(arg1, arg2, arg3, arg4, arg5, lent6.Lent());
}
%feature("action") Corvane::Image::Create(size_t,size_t,size_t,size_t,PixelFormatEnums,void *,PayloadTypeInfoIDs,size_t) {
  result = Corvane::Image::Create(arg1, arg2, arg3, arg4, arg5, lent6.Lent(), arg7, arg8);
}
%feature("action") ResetImage(size_t,size_t,size_t,size_t,PixelFormatEnums,void *) {
  tervolo::ImageOf(arg1).ResetImage(arg2, arg3, arg4, arg5, arg6, lent7.Lent());
}
%feature("action") ResetImage(size_t,size_t,size_t,size_t,PixelFormatEnums,void *,PayloadTypeInfoIDs,size_t) {
  tervolo::ImageOf(arg1).ResetImage(arg2, arg3, arg4, arg5, arg6, lent7.Lent(), arg8, arg9);
}

// GetNDArray and the array form of GetData. They run with the interpreter lock released by
// the wrapper: the SDK is read unlocked, the lock is taken only to make the array.
%extend Corvane::IImage {
  PyObject* GetNDArray() {
    // One consistent reading, holding the memory: another thread may reset the image meanwhile.
    const Corvane::PixelView view = $self->ViewPixels();
    if (!tervolo::NdArrayAcceptsFormat(view.pixelFormat))
      throw tervolo::ImageError(Corvane::BindingLiterals::kLineFormatNotSupported, __func__,
                                "The current pixel format is not supported. Please convert the image to a supported format.",
                                Corvane::CORVANE_ERR_NOT_IMPLEMENTED);
    const int typenum = tervolo::NdArrayElementType(view.intType);
    if (typenum < 0)
      throw tervolo::ImageError(Corvane::BindingLiterals::kLinePackedNotSupported, __func__,
                                "Packed image formats are not supported in this function. Please convert the image to a supported format.",
                                Corvane::CORVANE_ERR_NOT_IMPLEMENTED);
    const size_t width = view.width, height = view.height, stride = view.stride, channels = view.channels;
    if (width > INT_MAX || height > INT_MAX || stride > INT_MAX || channels > INT_MAX)
      throw tervolo::ImageError(__LINE__, __func__, "The image is too large for an array.",
                                Corvane::CORVANE_ERR_INVALID_PARAMETER);
    const size_t element = typenum == NPY_UINT16 ? 2 : 1;
    const size_t rowBytes = width * element * (channels > 1 ? channels : 1);
    // The rows the array shows must lie within the image's bytes.
    if (height > 0 && (stride < rowBytes || view.imageSize < stride * (height - 1) + rowBytes || view.data == NULL))
      throw tervolo::ImageError(__LINE__, __func__, "The image holds fewer bytes than its width, height and stride need.",
                                Corvane::CORVANE_ERR_INVALID_BUFFER);

    npy_intp dims[3] = {(npy_intp)height, (npy_intp)width, (npy_intp)channels};
    bool outOfMemory = false;
    PyArrayObject* array = tervolo::NewOwnedArray(typenum, channels > 1 ? 3 : 2, dims, outOfMemory);
    if (outOfMemory)
      throw tervolo::ImageError(Corvane::BindingLiterals::kLineArrayOutOfMemory, __func__, "Unable to allocate memory.", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
    if (array == NULL) return NULL;
    // The array is ours alone until it is returned: the copy needs no lock. Padded rows are
    // packed together, so the array holds exactly its pixels.
    uint8_t* target = static_cast<uint8_t*>(PyArray_DATA(array));
    if (stride == rowBytes) {
      if (height > 0) std::memcpy(target, view.data, rowBytes * height);
    } else {
      for (size_t y = 0; y < height; ++y) std::memcpy(target + y * rowBytes, view.data + y * stride, rowBytes);
    }
    return (PyObject*)array;
  }

  PyObject* GetData() {
    const Corvane::PixelView view = $self->ViewPixels();
    const int typenum = tervolo::DataElementType(view.intType);
    const size_t element = typenum == NPY_FLOAT32 ? 4 : typenum == NPY_UINT16 ? 2 : 1;
    npy_intp count = (npy_intp)(view.imageSize / element);
    bool outOfMemory = false;
    PyArrayObject* array = tervolo::NewOwnedArray(typenum, 1, &count, outOfMemory);
    if (outOfMemory)
      throw tervolo::ImageError(Corvane::BindingLiterals::kLineDataOutOfMemory, __func__, "Unable to allocate memory.", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
    if (array == NULL) return NULL;
    if (count > 0 && view.data != NULL) std::memcpy(PyArray_DATA(array), view.data, (size_t)count * element);
    return (PyObject*)array;
  }
}
