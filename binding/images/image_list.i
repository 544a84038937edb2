// Image lists: indexable from Python, and subclassable (a director forwards the SDK's
// virtual calls to the Python override).
%feature("director") Corvane::ImageList;

// The list's own methods keep the interpreter lock: an override may be Python code.
%define TERVOLO_IMAGE_LIST_KEEPS_LOCK(method)
%feature("nothreadallow") Corvane::ImageList::method;
%enddef
TERVOLO_IMAGE_LIST_KEEPS_LOCK(GetSize)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(GetByIndex)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(GetByPixelFormat)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(Clear)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(RemoveByIndex)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(RemoveByPixelFormat)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(Append)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(Add)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(Release)
TERVOLO_IMAGE_LIST_KEEPS_LOCK(Save)

%ignore Corvane::IImageList::operator[];
%ignore Corvane::ImageList::operator[];
%ignore Corvane::ImageList::operator=;
TERVOLO_INDEX_ERRORS(Corvane::IImageList::__getitem__)
%extend Corvane::IImageList {
  Corvane::ImagePtr __getitem__(size_t i) {
    if (i > 0xFFFFFFFFu)
      throw Corvane::Exception(__LINE__, Corvane::BindingLiterals::kWrapperSource, "__getitem__", "index too large", Corvane::CORVANE_ERR_INVALID_INDEX);
    return (*$self)[static_cast<unsigned int>(i)];
  }
  unsigned int __len__() const { return $self->GetSize(); }
}
%include "Corvane/ImageList.h"
