// A node map: the nodes of one device description.
#pragma once

#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/INode.h"
#include "Corvane/GenApi/IPort.h"

namespace Corvane {
namespace GenApi {

struct INodeMap {
    virtual void GetNodes(NodeList_t& Nodes) const = 0;
    // Null when no node has that name.
    virtual INode* GetNode(const Corvane::GenICam::gcstring& Name) const = 0;
    virtual void InvalidateNodes() const = 0;
    // Connects the port node named PortName (or "Device") to pPort; false when there is none.
    virtual bool Connect(IPort* pPort, const Corvane::GenICam::gcstring& PortName) const = 0;
    virtual bool Connect(IPort* pPort) const = 0;
    virtual Corvane::GenICam::gcstring GetDeviceName() = 0;
    // Tells the map that ElapsedTime milliseconds have passed: polled nodes are invalidated.
    virtual void Poll(int64_t ElapsedTime) = 0;
    virtual uint64_t GetNumNodes() const = 0;

protected:
    virtual ~INodeMap() {}
};

}  // namespace GenApi
}  // namespace Corvane
