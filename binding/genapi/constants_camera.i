// The typed enumerations of the camera's features.
%{
#include "Corvane/CameraDefs.h"
%}
%include "Corvane/CameraDefs.h"
