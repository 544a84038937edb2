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
%nodefaultctor Corvane::ImageUtility;
%nodefaultctor Corvane::ImageUtilityHeatmap;
%nodefaultctor Corvane::ImageUtilityPolarization;
%nodefaultdtor Corvane::ImageUtility;
%nodefaultdtor Corvane::ImageUtilityHeatmap;
%nodefaultdtor Corvane::ImageUtilityPolarization;
%include "Corvane/ImageUtilityDefs.h"
