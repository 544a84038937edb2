// The transport layer's typed enumerations, inference box shapes, the SDK version numbers and
// the image utility options, in that order.
%{
#include "Corvane/TransportLayerDefs.h"
#include "Corvane/InferenceDefs.h"
#include "Corvane/ImageUtilityDefs.h"
%}
%include "Corvane/TransportLayerDefs.h"
%include "Corvane/InferenceDefs.h"
%include "Corvane/CorvaneVersion.h"
%include "Corvane/ImageUtilityDefs.h"
