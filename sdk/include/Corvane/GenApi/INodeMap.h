// A node map: the nodes of one device description.
#pragma once

#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/INode.h"
#include "Corvane/GenApi/IPort.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API INodeMap {
    // Every node of the map.
    // @param Nodes  Filled with the nodes.
    virtual void GetNodes(NodeList_t& Nodes) const = 0;
    // The node with the given name, or null (None) when the map has none. Names are the feature names
    // ("ExposureTime"); a node stays valid as long as the map.
    // @param Name  Node name.
    virtual INode* GetNode(const Corvane::GenICam::gcstring& Name) const = 0;
    // Drops every cached value, so the next reads go to the device.
    virtual void InvalidateNodes() const = 0;
    // Connects the port node named PortName to pPort, through which the nodes reach registers.
    // @param pPort  The port.
    // @param PortName  Name of the port node.
    // @return False when the map has no such port node.
    virtual bool Connect(IPort* pPort, const Corvane::GenICam::gcstring& PortName) const = 0;
    // Connects the port node named "Device" to pPort.
    // @return False when the map has no such port node.
    virtual bool Connect(IPort* pPort) const = 0;
    // Name of the device the map describes.
    virtual Corvane::GenICam::gcstring GetDeviceName() = 0;
    // Tells the map that ElapsedTime milliseconds have passed: nodes with a polling time are
    // invalidated when it has run out.
    // @param ElapsedTime  Milliseconds since the last call.
    virtual void Poll(int64_t ElapsedTime) = 0;
    // Number of nodes in the map.
    virtual uint64_t GetNumNodes() const = 0;

protected:
    // A node map belongs to its camera, interface or system.
    virtual ~INodeMap() {}
};

}  // namespace GenApi
}  // namespace Corvane
