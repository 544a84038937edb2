// Image objects, the NumPy image bridge and image lists.
%{
#include "Corvane/Image.h"
#include "Corvane/ImageList.h"
%}

// The pixel-format enumeration is published with the other camera enumerations; the image
// declarations only need its name.
namespace Corvane { enum PixelFormatEnums : int; }

%include "images/ndarray_bridge.i"
// The option records of Save, known before the image classes that take them. Overload
// resolution tries the record forms (pointer checks) before the format number (an int).
%include "images/file_options.i"
// Channel statistics extend the image interface: known before it.
%include "images/statistics.i"

// GetData: the array form is chosen before the SDK's pointer form (which stays listed).
%warnfilter(512) Corvane::IImage::GetData;
// Images come only from the SDK's factories.
%warnfilter(403) Corvane::Image;
%nodefaultctor Corvane::IImage;
%nodefaultctor Corvane::Image;
// Image reaches the statistics through the IImage entries, which accept it.
%ignore Corvane::Image::CalculateStatistics;
%include "Corvane/IImage.h"
%include "Corvane/Image.h"
// The default colour processing is process-wide: reached through any image pointer, a null
// one included, without dereferencing it.
TERVOLO_BASEPTR_RECEIVER(Corvane::BasePtr<Corvane::IImage>, "IImage")
%extend Corvane::BasePtr<Corvane::IImage> {
  void SetDefaultColorProcessing(Corvane::ColorProcessingAlgorithm defaultMethod) {
    Corvane::IImage::SetDefaultColorProcessing(defaultMethod);
  }
  Corvane::ColorProcessingAlgorithm GetDefaultColorProcessing() { return Corvane::IImage::GetDefaultColorProcessing(); }
}
%template(_SWIG_ImgPtr) Corvane::BasePtr<Corvane::IImage>;
%include "Corvane/ImagePtr.h"

%include "images/image_list.i"
%include "images/processing.i"
