// The node-map API for the rest of the platform (virtual devices, system, transport layer):
// build a node map from GenICam XML, connect it to a register space, look nodes up.
//
//   auto space = std::make_shared<RegisterSpace>(0x10000);
//   std::unique_ptr<NodeMapImpl> map = CreateConnectedNodeMap(xml, *space, "MyCamera");
//   GetInteger(*map, "Width").SetValue(640);
//   map->Mutex()  // the map's recursive mutex, for a group of operations from device code
//
// A NodeMapImpl is an INodeMap, INodeMapDyn and IDeviceInfo; hand out `INodeMap&` to users.
// Failures throw Corvane::Exception; description errors name the source, line and reason.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Corvane/GenApi/GenApi.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/RegisterSpace.h"

namespace Corvane::GenApi::impl {

// A node map built from XML text; sourceName is used in error messages.
std::unique_ptr<NodeMapImpl> CreateNodeMapFromXml(const std::string& xml, const std::string& deviceName = "Device",
                                                  const std::string& sourceName = "XML string");
std::unique_ptr<NodeMapImpl> CreateNodeMapFromFile(const std::string& path, const std::string& deviceName = "Device");
// From a ZIP archive in memory that holds the description as its first *.xml member.
std::unique_ptr<NodeMapImpl> CreateNodeMapFromZip(const void* data, size_t size, const std::string& deviceName = "Device",
                                                  const std::string& sourceName = "ZIP data");
// A node map whose port node portName is connected to port (which must outlive the map).
std::unique_ptr<NodeMapImpl> CreateConnectedNodeMap(const std::string& xml, IPort& port,
                                                    const std::string& deviceName = "Device",
                                                    const std::string& portName = "Device");

// Look-ups: the node, or null when there is none of that name and type.
template <class T>
T* FindNode(const INodeMap& map, const std::string& name) {
    return dynamic_cast<T*>(map.GetNode(name.c_str()));
}

// Look-ups that throw GENICAM_ERR_INVALID_ARGUMENT naming the feature when it is missing and
// GENICAM_ERR_DYNAMIC_CAST when it has another type.
INode& GetNode(const INodeMap& map, const std::string& name);
IValue& GetValue(const INodeMap& map, const std::string& name);
IInteger& GetInteger(const INodeMap& map, const std::string& name);
IFloat& GetFloat(const INodeMap& map, const std::string& name);
IBoolean& GetBoolean(const INodeMap& map, const std::string& name);
IString& GetString(const INodeMap& map, const std::string& name);
IEnumeration& GetEnumeration(const INodeMap& map, const std::string& name);
ICommand& GetCommand(const INodeMap& map, const std::string& name);
IRegister& GetRegister(const INodeMap& map, const std::string& name);
ICategory& GetCategory(const INodeMap& map, const std::string& name);

}  // namespace Corvane::GenApi::impl
