/*
 * Builds the system, interface, device and stream feature classes from a node map. Each
 * constructor first creates its node holder, then a feature list included inside the initialiser
 * list binds one member per listed feature to the member of the same name in that holder.
 */
#include "Corvane/TransportLayer.h"

#include "features/FeatureNodes.h"

namespace Corvane {

// The comma leads because each expansion follows the m_nodes initialiser. m_nodes must be declared
// before the bound members: C++ initialises in declaration order, and these expressions
// dereference it.
#define CORVANE_BIND_MEMBER(Interface, Name) , Name(m_nodes->Name)
#define CORVANE_BIND_ENUM_MEMBER(Name, EnumType) , Name(m_nodes->Name)

TransportLayerSystem::TransportLayerSystem(GenApi::INodeMap* nodeMap)
    : m_nodes(std::make_unique<detail::TransportLayerSystemNodes>(nodeMap))
#define CORVANE_TLSYSTEM_FEATURE CORVANE_BIND_MEMBER
#define CORVANE_TLSYSTEM_ENUM_FEATURE CORVANE_BIND_ENUM_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
{
}
// Defaulted here, where the node type is complete, as unique_ptr needs that to destroy it.
TransportLayerSystem::~TransportLayerSystem() = default;

TransportLayerInterface::TransportLayerInterface(GenApi::INodeMap* nodeMap)
    : m_nodes(std::make_unique<detail::TransportLayerInterfaceNodes>(nodeMap))
#define CORVANE_TLINTERFACE_FEATURE CORVANE_BIND_MEMBER
#define CORVANE_TLINTERFACE_ENUM_FEATURE CORVANE_BIND_ENUM_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
{
}
TransportLayerInterface::~TransportLayerInterface() = default;

TransportLayerDevice::TransportLayerDevice(GenApi::INodeMap* nodeMap)
    : m_nodes(std::make_unique<detail::TransportLayerDeviceNodes>(nodeMap))
#define CORVANE_TLDEVICE_FEATURE CORVANE_BIND_MEMBER
#define CORVANE_TLDEVICE_ENUM_FEATURE CORVANE_BIND_ENUM_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
{
}
TransportLayerDevice::~TransportLayerDevice() = default;

TransportLayerStream::TransportLayerStream(GenApi::INodeMap* nodeMap)
    : m_nodes(std::make_unique<detail::TransportLayerStreamNodes>(nodeMap))
#define CORVANE_TLSTREAM_FEATURE CORVANE_BIND_MEMBER
#define CORVANE_TLSTREAM_ENUM_FEATURE CORVANE_BIND_ENUM_MEMBER
#include "Corvane/TransportLayerFeatures.inc"
{
}
TransportLayerStream::~TransportLayerStream() = default;

}  // namespace Corvane
