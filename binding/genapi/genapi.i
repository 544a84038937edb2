// GenApi node access: node interfaces, node pointers, node classes and node maps, typed
// enumerations, node callbacks, GenICam vectors and utilities.
%{
#include "Corvane/GenApi/GenApi.h"
#include "Corvane/CameraDefs.h"
#include "Corvane/TransportLayerDefs.h"
%}
%include "genapi/lifetime.i"
%include "genapi/containers.i"
%include "genapi/interfaces.i"
%include "genapi/pointers.i"
%include "genapi/nodes.i"
%include "genapi/nodemap.i"
%include "genapi/enumerations.i"
%include "genapi/callbacks.i"
%include "genapi/utilities.i"
