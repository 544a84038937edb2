// GenApi node access: node interfaces, node pointers, node classes and node maps, typed
// enumerations, node callbacks, GenICam vectors and utilities.
%{
#include "Corvane/GenApi/GenApi.h"
#include "Corvane/CameraDefs.h"
#include "Corvane/TransportLayerDefs.h"
%}
// Classes with no destructor entry whose objects Python still creates (stateless text
// converters, the version record): the proxy names the extras' native helper as its destructor,
// so an object made by its constructor is freed with its pointer object, not leaked.
%define TERVOLO_RELEASED_BY_EXTRAS(Class)
%extend Class {
%pythoncode %{
    from _tervolo._native import release_record as __swig_destroy__
%}
}
%enddef

%include "genapi/lifetime.i"
%include "genapi/containers.i"
%include "genapi/interfaces.i"
%include "genapi/pointers.i"
%include "genapi/nodes.i"
%include "genapi/nodemap.i"
%include "genapi/enumerations.i"
%include "genapi/callbacks.i"
%include "genapi/utilities.i"
