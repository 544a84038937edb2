// Chunk data and inference results: the chunk getters of an image's ChunkData, the parsed
// inference boxes, the box records and the device event payload records.
%{
#include "Corvane/ChunkData.h"
#include "Corvane/DeviceEventData.h"
#include "Corvane/InferenceBoundingBoxResult.h"

namespace tervolo {

// A proxy that points into the receiver's object (an image's chunk data, a box's shape) keeps
// the receiver alive, so it can never point into freed memory: it holds the receiver as its
// "_owner", or, when it is a bare pointer object without attributes, the receiver's pointer
// object in its chain.
static void KeepReceiverAlive(PyObject *result, PyObject *receiver) {
  if (!result || result == Py_None || !receiver || receiver == Py_None) return;
  if (PyObject_SetAttrString(result, "_owner", receiver) == 0) return;
  PyErr_Clear();
  SwigPyObject *pointer = SWIG_Python_GetSwigThis(result);
  SwigPyObject *held = SWIG_Python_GetSwigThis(receiver);
  if (pointer && held && (PyObject *)pointer == result && pointer != held && !pointer->next) {
    Py_INCREF((PyObject *)held);
    pointer->next = (PyObject *)held;  // released by the runtime with the pointer object
  }
}

}  // namespace tervolo
%}

// The box type is published with the late constants; the records only need its name.
namespace Corvane { enum InferenceBoxType : int; }

%typemap(ret) const Corvane::ChunkData &GetChunkData "tervolo::KeepReceiverAlive($result, obj0);"
%typemap(ret) Corvane::InferenceBoxRect *rect, Corvane::InferenceBoxCircle *circle,
              Corvane::InferenceBoxRotatedRect *rotatedRect "tervolo::KeepReceiverAlive($result, obj0);"
// A shape cannot be copied from nothing.
%typemap(check) Corvane::InferenceBoxRect *rect, Corvane::InferenceBoxCircle *circle,
                Corvane::InferenceBoxRotatedRect *rotatedRect
  "if (!$1) SWIG_exception_fail(SWIG_ValueError, \"invalid null reference in method '$symname', argument $argnum of type '$1_type'\");"

// The inference result's bytes: a real buffer (bytes, bytearray, a NumPy array...) or a
// pointer object; the length may not claim more than the argument holds.
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) const uint8_t *data {
  void *vptr = 0;
  $1 = $input == Py_None || PyObject_CheckBuffer($input) || SWIG_IsOK(SWIG_ConvertPtr($input, &vptr, 0, 0));
}
%typemap(in) const uint8_t *data (tervolo::RawMemory memory) {
  if (!memory.Take($input, false, "$symname", $argnum, "$1_type")) SWIG_fail;
  $1 = ($1_ltype)memory.Data();
}
%typemap(check) int64_t lengthInBytes {
  // A negative length is the SDK's to refuse.
  if ($1 > 0 && !memory1.Holds((unsigned long long)$1, "$symname")) SWIG_fail;
}

%ignore Corvane::ChunkData::operator=;
%ignore Corvane::InferenceBoundingBoxResult::operator=;
%nodefaultctor Corvane::IChunkData;

%include "Corvane/IChunkData.h"
%include "Corvane/InferenceBoundingBoxResult.h"
%include "Corvane/ChunkData.h"
%include "Corvane/DeviceEventData.h"
