// The node objects behind the named feature members of Camera and the transport-layer
// classes: one reference node per feature, bound by name to a node map (or to nothing).
#pragma once

#include "Corvane/CameraDefs.h"
#include "Corvane/GenApi/EnumerationTRef.h"
#include "Corvane/GenApi/Nodes.h"
#include "Corvane/TransportLayerDefs.h"

namespace Corvane::detail {

// The reference node class that stands for each node interface.
template <class Interface>
struct NodeClassOf;
template <>
struct NodeClassOf<GenApi::IInteger> { using type = GenApi::IntegerNode; };
template <>
struct NodeClassOf<GenApi::IFloat> { using type = GenApi::FloatNode; };
template <>
struct NodeClassOf<GenApi::IBoolean> { using type = GenApi::BooleanNode; };
template <>
struct NodeClassOf<GenApi::ICommand> { using type = GenApi::CommandNode; };
template <>
struct NodeClassOf<GenApi::IString> { using type = GenApi::StringNode; };
template <>
struct NodeClassOf<GenApi::IRegister> { using type = GenApi::RegisterNode; };

// Binds node to the map's node of that name when it has the member's type; otherwise (no
// map, no such node, another type) the member refers to no node.
template <class Interface, class NodeClass>
void BindFeature(NodeClass& node, GenApi::INodeMap* map, const char* name) {
    GenApi::INode* target = map ? map->GetNode(name) : nullptr;
    node.SetReference(dynamic_cast<Interface*>(target) ? target : nullptr);
    node.SetNodeMap(map);  // none: the camera is not initialised
}

// Members of a typed enumeration map to the entries with their symbolic names.
template <class EnumType>
void MapEnumMembers(GenApi::CEnumerationTRef<EnumType>& node);

#define CORVANE_NODE_MEMBER(Interface, Name) NodeClassOf<GenApi::Interface>::type Name;
#define CORVANE_ENUM_NODE_MEMBER(Name, EnumType) GenApi::CEnumerationTRef<EnumType> Name;

struct CameraNodes {
    CameraNodes();
    // Out of line: destroying hundreds of typed members is compiled once, not in every file
    // that owns a camera's nodes.
    ~CameraNodes();
    void Bind(GenApi::INodeMap* map);
#define CORVANE_FEATURE CORVANE_NODE_MEMBER
#define CORVANE_ENUM_FEATURE CORVANE_ENUM_NODE_MEMBER
#include "Corvane/CameraFeatures.inc"
};

struct TransportLayerSystemNodes {
    explicit TransportLayerSystemNodes(GenApi::INodeMap* map);
    ~TransportLayerSystemNodes();
    void Bind(GenApi::INodeMap* map);
#define CORVANE_TLSYSTEM_FEATURE CORVANE_NODE_MEMBER
#define CORVANE_TLSYSTEM_ENUM_FEATURE CORVANE_ENUM_NODE_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
};

struct TransportLayerInterfaceNodes {
    explicit TransportLayerInterfaceNodes(GenApi::INodeMap* map);
    ~TransportLayerInterfaceNodes();
    void Bind(GenApi::INodeMap* map);
#define CORVANE_TLINTERFACE_FEATURE CORVANE_NODE_MEMBER
#define CORVANE_TLINTERFACE_ENUM_FEATURE CORVANE_ENUM_NODE_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
};

struct TransportLayerDeviceNodes {
    explicit TransportLayerDeviceNodes(GenApi::INodeMap* map);
    ~TransportLayerDeviceNodes();
    void Bind(GenApi::INodeMap* map);
#define CORVANE_TLDEVICE_FEATURE CORVANE_NODE_MEMBER
#define CORVANE_TLDEVICE_ENUM_FEATURE CORVANE_ENUM_NODE_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
};

struct TransportLayerStreamNodes {
    explicit TransportLayerStreamNodes(GenApi::INodeMap* map);
    ~TransportLayerStreamNodes();
    void Bind(GenApi::INodeMap* map);
#define CORVANE_TLSTREAM_FEATURE CORVANE_NODE_MEMBER
#define CORVANE_TLSTREAM_ENUM_FEATURE CORVANE_ENUM_NODE_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
};

#undef CORVANE_NODE_MEMBER
#undef CORVANE_ENUM_NODE_MEMBER

}  // namespace Corvane::detail
