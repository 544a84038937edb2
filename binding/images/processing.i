// The image processor: conversions and gamma correction with per-object settings. A Python
// subclass of ImageProcessor answers its virtual calls through a director.
%{
#include "Corvane/ImageProcessor.h"
%}

// An override returning an image must return an image pointer, never None.
TERVOLO_DIRECTOR_POINTER_RESULT(Corvane::ImagePtr)
// The images and image lists an override is handed stay valid if it keeps them.
TERVOLO_DIRECTOR_KEPT_REFERENCE(Corvane::ImagePtr)
TERVOLO_DIRECTOR_KEPT_REFERENCE(Corvane::ImageList)
%feature("director") Corvane::ImageProcessor;
%ignore Corvane::ImageProcessor::operator=;
%nodefaultctor Corvane::IImageProcessor;

// The processor's own methods keep the interpreter lock: an override may be Python code.
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::SetColorProcessing)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::GetColorProcessing)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::SetNumDecompressionThreads)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::GetNumDecompressionThreads)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::Convert)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageProcessor::ApplyGamma)

%include "Corvane/IImageProcessor.h"
%include "Corvane/ImageProcessor.h"
