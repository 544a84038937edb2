// The timeouts (cvar), then the SDK's error codes, event kinds and image/logging enumerations.
%immutable;
%include "Corvane/CorvaneDefs.h"
%mutable;
