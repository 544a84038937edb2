// The transport layer's feature classes: system, interface, device and stream.
%{
#include "Corvane/TransportLayer.h"
%}
%include "Corvane/TransportLayer.h"
