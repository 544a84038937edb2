// The GenICam utility layer's cache option and source-location texts.
%include "Corvane/GenICam/GCUtilitiesDefs.h"
