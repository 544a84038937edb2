// Interfaces, their smart pointer, interface lists, and action-command answers.
%{
#include "Corvane/Interface.h"
#include "Corvane/InterfaceList.h"
#include "Corvane/InterfacePtr.h"
%}

// Interfaces come only from the system; their transport-layer features are reached, never
// replaced.
%nodefaultctor Corvane::IInterface;
%immutable Corvane::IInterface::TLInterface;
%include "Corvane/Interface.h"
TERVOLO_BASEPTR_RECEIVER(Corvane::BasePtr<Corvane::IInterface>, "IInterface")
%template(_SWIG_IFacePtr) Corvane::BasePtr<Corvane::IInterface>;
%include "Corvane/InterfacePtr.h"

%ignore Corvane::IInterfaceList::operator[];
%ignore Corvane::InterfaceList::operator[];
%ignore Corvane::InterfaceList::operator=;
TERVOLO_INDEX_ERRORS(Corvane::IInterfaceList::__getitem__)
%extend Corvane::IInterfaceList {
  Corvane::InterfacePtr __getitem__(size_t i) {
    if (i > 0xFFFFFFFFu) throw Corvane::Exception(__LINE__, Corvane::BindingLiterals::kWrapperSource, "__getitem__", "index too large", Corvane::CORVANE_ERR_INVALID_INDEX);
    return (*$self)[static_cast<unsigned int>(i)];
  }
  unsigned int __len__() const { return $self->GetSize(); }
}
// A Python subclass of InterfaceList answers the list's virtual methods.
TERVOLO_DIRECTOR_POINTER_RESULT(Corvane::InterfacePtr)
%feature("director") Corvane::InterfaceList;
%feature("nodirector") Corvane::InterfaceList::operator[];
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceList::GetSize)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceList::GetByIndex)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceList::Clear)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceList::Append)
%include "Corvane/InterfaceList.h"
