// The option records of Image.Save: plain SDK records owned by their proxies, one getter and
// setter per field; `reserved` crosses as a pointer to its 16 elements.
%{
#include "Corvane/ImageFileOptions.h"
%}

%include "Corvane/ImageFileOptions.h"
