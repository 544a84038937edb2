// Cameras, their smart pointer and camera lists.
%{
#include "Corvane/Camera.h"
#include "Corvane/CameraList.h"
%}

// Cameras come only from the SDK.
%nodefaultctor Corvane::ICameraBase;
%nodefaultctor Corvane::CameraBase;
%nodefaultctor Corvane::Camera;
// Raw register access takes and gives one 32-bit value instead of a buffer and a length.
%ignore Corvane::ICameraBase::ReadPort;
%ignore Corvane::ICameraBase::WritePort;
%rename(ReadPort) Corvane::ICameraBase::ReadPortValue;
%rename(WritePort) Corvane::ICameraBase::WritePortValue;
%extend Corvane::ICameraBase {
  uint32_t ReadPortValue(uint64_t iAddress) {
    uint32_t value = 0;
    $self->ReadPort(iAddress, &value, sizeof value);
    return value;
  }
  void WritePortValue(uint64_t iAddress, uint32_t pBuffer) {
    $self->WritePort(iAddress, &pBuffer, sizeof pBuffer);
  }
}
%include "Corvane/CameraBase.h"
%include "Corvane/Camera.h"
TERVOLO_BASEPTR_RECEIVER(%arg(Corvane::BasePtr<Corvane::Camera, Corvane::ICameraBase>), "Camera,ICameraBase")
%template(_SWIG_CamPtr) Corvane::BasePtr<Corvane::Camera, Corvane::ICameraBase>;
%include "Corvane/CameraPtr.h"

%ignore Corvane::ICameraList::operator[];
%ignore Corvane::CameraList::operator[];
%ignore Corvane::CameraList::operator=;
TERVOLO_INDEX_ERRORS(Corvane::ICameraList::__getitem__)
%extend Corvane::ICameraList {
  Corvane::CameraPtr __getitem__(size_t i) {
    if (i > 0xFFFFFFFFu) throw Corvane::Exception(__LINE__, Corvane::BindingLiterals::kWrapperSource, "__getitem__", "index too large", Corvane::CORVANE_ERR_INVALID_INDEX);
    return (*$self)[static_cast<unsigned int>(i)];
  }
  unsigned int __len__() const { return $self->GetSize(); }
}
// A Python subclass of CameraList answers the list's virtual methods.
TERVOLO_DIRECTOR_POINTER_RESULT(Corvane::CameraPtr)
%feature("director") Corvane::CameraList;
%feature("nodirector") Corvane::CameraList::operator[];
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::GetSize)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::GetByIndex)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::GetBySerial)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::GetByDeviceID)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::Clear)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::RemoveByIndex)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::RemoveBySerial)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::RemoveByDeviceID)
TERVOLO_DIRECTOR_METHOD(Corvane::CameraList::Append)
%include "Corvane/CameraList.h"
