// The GenApi node-model enumerations.
%{
#include "Corvane/GenApi/Types.h"
%}
%include "Corvane/GenApi/Types.h"
