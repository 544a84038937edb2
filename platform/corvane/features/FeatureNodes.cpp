/*
 * Expands the feature lists into code that prepares and binds the node members. A list is included
 * again and again with its macros defined differently, so one entry yields a member in the header,
 * an enumeration mapping in a constructor and a lookup by name in Bind. Constructors do the
 * mapping, which needs no node map, while Bind can be repeated whenever the map changes. The
 * camera's constructor leaves binding to its caller; the transport-layer ones bind at once.
 */
#include "features/FeatureNodes.h"

#include <vector>

namespace Corvane::detail {

// The member-to-entry tables of every typed enumeration, from the catalog. The table is sized
// first: sizing clears it.
#include "features/EnumMemberTables.inc"
#include "Corvane/CameraEnumEntries.inc"
#include "features/EnumMemberTables.inc"
#include "Corvane/TransportLayerEnumEntries.inc"

// Uses the parameter map of the function it expands in, so it works just inside a Bind. An
// IInteger entry named Width becomes BindFeature<GenApi::IInteger>(Width, map, "Width").
#define CORVANE_BIND(Interface, Name) BindFeature<GenApi::Interface>(Name, map, #Name);
#define CORVANE_BIND_ENUM(Name, EnumType) BindFeature<GenApi::IEnumeration>(Name, map, #Name);
#define CORVANE_MAP_ENUM(Name, EnumType) MapEnumMembers<EnumType>(Name);

CameraNodes::CameraNodes() {
// Only enumerations need preparing, so the macro for plain features stays undefined here.
#define CORVANE_ENUM_FEATURE CORVANE_MAP_ENUM
#include "Corvane/CameraFeatures.inc"
}

CameraNodes::~CameraNodes() = default;
TransportLayerSystemNodes::~TransportLayerSystemNodes() = default;
TransportLayerInterfaceNodes::~TransportLayerInterfaceNodes() = default;
TransportLayerDeviceNodes::~TransportLayerDeviceNodes() = default;
TransportLayerStreamNodes::~TransportLayerStreamNodes() = default;

void CameraNodes::Bind(GenApi::INodeMap* map) {
// Binding to a null map detaches the features from their nodes.
#define CORVANE_FEATURE CORVANE_BIND
#define CORVANE_ENUM_FEATURE CORVANE_BIND_ENUM
#include "Corvane/CameraFeatures.inc"
}

TransportLayerSystemNodes::TransportLayerSystemNodes(GenApi::INodeMap* map) {
// The transport-layer list is shared by four classes; defining just this group's macro selects the
// entries that are members here.
#define CORVANE_TLSYSTEM_ENUM_FEATURE CORVANE_MAP_ENUM
#include "Corvane/TransportLayerFeatures.inc"
    Bind(map);
}
void TransportLayerSystemNodes::Bind(GenApi::INodeMap* map) {
#define CORVANE_TLSYSTEM_FEATURE CORVANE_BIND
#define CORVANE_TLSYSTEM_ENUM_FEATURE CORVANE_BIND_ENUM
#include "Corvane/TransportLayerFeatures.inc"
}

TransportLayerInterfaceNodes::TransportLayerInterfaceNodes(GenApi::INodeMap* map) {
#define CORVANE_TLINTERFACE_ENUM_FEATURE CORVANE_MAP_ENUM
#include "Corvane/TransportLayerFeatures.inc"
    Bind(map);
}
void TransportLayerInterfaceNodes::Bind(GenApi::INodeMap* map) {
#define CORVANE_TLINTERFACE_FEATURE CORVANE_BIND
#define CORVANE_TLINTERFACE_ENUM_FEATURE CORVANE_BIND_ENUM
#include "Corvane/TransportLayerFeatures.inc"
}

TransportLayerDeviceNodes::TransportLayerDeviceNodes(GenApi::INodeMap* map) {
// The macro must name the same group as the members in the header, or the expansion would refer to
// members this class lacks.
#define CORVANE_TLDEVICE_ENUM_FEATURE CORVANE_MAP_ENUM
#include "Corvane/TransportLayerFeatures.inc"
    Bind(map);
}
void TransportLayerDeviceNodes::Bind(GenApi::INodeMap* map) {
#define CORVANE_TLDEVICE_FEATURE CORVANE_BIND
#define CORVANE_TLDEVICE_ENUM_FEATURE CORVANE_BIND_ENUM
#include "Corvane/TransportLayerFeatures.inc"
}

TransportLayerStreamNodes::TransportLayerStreamNodes(GenApi::INodeMap* map) {
#define CORVANE_TLSTREAM_ENUM_FEATURE CORVANE_MAP_ENUM
#include "Corvane/TransportLayerFeatures.inc"
    Bind(map);
}
void TransportLayerStreamNodes::Bind(GenApi::INodeMap* map) {
// Both macros are needed: leaving one out would keep that kind of feature unbound.
#define CORVANE_TLSTREAM_FEATURE CORVANE_BIND
#define CORVANE_TLSTREAM_ENUM_FEATURE CORVANE_BIND_ENUM
#include "Corvane/TransportLayerFeatures.inc"
}

}  // namespace Corvane::detail
