// Named access to the standard features of the transport layer's node maps: the system,
// an interface, a device and a data stream. Each member refers to a node of the map the
// object was made from; a feature the map lacks refers to no node (access mode NI).
#pragma once

#include <memory>

#include "Corvane/GenApi/GenApi.h"
#include "Corvane/GenApi/IEnumerationT.h"
#include "Corvane/TransportLayerDefs.h"

namespace Corvane {

namespace detail {
struct TransportLayerSystemNodes;
struct TransportLayerInterfaceNodes;
struct TransportLayerDeviceNodes;
struct TransportLayerStreamNodes;
}  // namespace detail

#define CORVANE_DECLARE_FEATURE(Interface, Name) GenApi::Interface& Name;
#define CORVANE_DECLARE_ENUM_FEATURE(Name, EnumType) GenApi::IEnumerationT<EnumType>& Name;

// The node objects come first: the reference members below are bound to them. The feature
// list comes last in each class: nothing may follow it there.
class CORVANE_API TransportLayerSystem {
#ifndef SWIG
    std::unique_ptr<detail::TransportLayerSystemNodes> m_nodes;
#endif
    TransportLayerSystem(const TransportLayerSystem&);
    TransportLayerSystem& operator=(const TransportLayerSystem&);

public:
    // Binds every feature member to the node of that name in a transport-layer system node map; a
    // feature
    // the map lacks (or a null map) leaves its member referring to no node (access mode NI).
    // @param nodeMap  The node map; it must outlive this object.
    TransportLayerSystem(GenApi::INodeMap* nodeMap);
    // The nodes stay with their node map.
    ~TransportLayerSystem();
#define CORVANE_TLSYSTEM_FEATURE(Interface, Name) CORVANE_DECLARE_FEATURE(Interface, Name)
#define CORVANE_TLSYSTEM_ENUM_FEATURE(Name, EnumType) CORVANE_DECLARE_ENUM_FEATURE(Name, EnumType)
#ifdef SWIG
%include "Corvane/TransportLayerFeatures.inc"
#else
#include "Corvane/TransportLayerFeatures.inc"
#endif
};

class CORVANE_API TransportLayerInterface {
#ifndef SWIG
    std::unique_ptr<detail::TransportLayerInterfaceNodes> m_nodes;
#endif
    TransportLayerInterface(const TransportLayerInterface&);
    TransportLayerInterface& operator=(const TransportLayerInterface&);

public:
    // Binds every feature member to the node of that name in a transport-layer interface node map; a
    // feature
    // the map lacks (or a null map) leaves its member referring to no node (access mode NI).
    // @param nodeMap  The node map; it must outlive this object.
    TransportLayerInterface(GenApi::INodeMap* nodeMap);
    // The nodes stay with their node map.
    ~TransportLayerInterface();
#define CORVANE_TLINTERFACE_FEATURE(Interface, Name) CORVANE_DECLARE_FEATURE(Interface, Name)
#define CORVANE_TLINTERFACE_ENUM_FEATURE(Name, EnumType) CORVANE_DECLARE_ENUM_FEATURE(Name, EnumType)
#ifdef SWIG
%include "Corvane/TransportLayerFeatures.inc"
#else
#include "Corvane/TransportLayerFeatures.inc"
#endif
};

class CORVANE_API TransportLayerDevice {
#ifndef SWIG
    std::unique_ptr<detail::TransportLayerDeviceNodes> m_nodes;
#endif
    TransportLayerDevice(const TransportLayerDevice&);
    TransportLayerDevice& operator=(const TransportLayerDevice&);

public:
    // Binds every feature member to the node of that name in a transport-layer device node map; a
    // feature
    // the map lacks (or a null map) leaves its member referring to no node (access mode NI).
    // @param nodeMap  The node map; it must outlive this object.
    TransportLayerDevice(GenApi::INodeMap* nodeMap);
    // The nodes stay with their node map.
    ~TransportLayerDevice();
#define CORVANE_TLDEVICE_FEATURE(Interface, Name) CORVANE_DECLARE_FEATURE(Interface, Name)
#define CORVANE_TLDEVICE_ENUM_FEATURE(Name, EnumType) CORVANE_DECLARE_ENUM_FEATURE(Name, EnumType)
#ifdef SWIG
%include "Corvane/TransportLayerFeatures.inc"
#else
#include "Corvane/TransportLayerFeatures.inc"
#endif
};

class CORVANE_API TransportLayerStream {
#ifndef SWIG
    std::unique_ptr<detail::TransportLayerStreamNodes> m_nodes;
#endif
    TransportLayerStream(const TransportLayerStream&);
    TransportLayerStream& operator=(const TransportLayerStream&);

public:
    // Binds every feature member to the node of that name in a transport-layer data stream node map; a
    // feature
    // the map lacks (or a null map) leaves its member referring to no node (access mode NI).
    // @param nodeMap  The node map; it must outlive this object.
    TransportLayerStream(GenApi::INodeMap* nodeMap);
    // The nodes stay with their node map.
    ~TransportLayerStream();
#define CORVANE_TLSTREAM_FEATURE(Interface, Name) CORVANE_DECLARE_FEATURE(Interface, Name)
#define CORVANE_TLSTREAM_ENUM_FEATURE(Name, EnumType) CORVANE_DECLARE_ENUM_FEATURE(Name, EnumType)
#ifdef SWIG
%include "Corvane/TransportLayerFeatures.inc"
#else
#include "Corvane/TransportLayerFeatures.inc"
#endif
};

#undef CORVANE_DECLARE_FEATURE
#undef CORVANE_DECLARE_ENUM_FEATURE

}  // namespace Corvane
