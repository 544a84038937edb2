/*
 * Builds ready-to-use node maps from XML text, a file or ZIP data, and looks up their nodes by
 * name and type. The file and ZIP builders first get the XML text and then go through
 * CreateNodeMapFromXml, so parsing and checking happen in one place. The connected variant adds a
 * port before it hands the map over. The typed getters share one template, which turns a missing
 * node or a wrong type into an exception.
 */
#include "genapi/NodeMapFactory.h"

#include "core/Throw.h"
#include "genapi/XmlDescription.h"

namespace Corvane::GenApi::impl {

std::unique_ptr<NodeMapImpl> CreateNodeMapFromXml(const std::string& xml, const std::string& deviceName,
                                                  const std::string& sourceName) {
    auto map = std::make_unique<NodeMapImpl>(deviceName);
    // A description error thrown here destroys the unfinished map through the unique_ptr, so a
    // caller gets either a loaded map or an exception.
    map->LoadText(xml, sourceName);
    return map;
}

std::unique_ptr<NodeMapImpl> CreateNodeMapFromFile(const std::string& path, const std::string& deviceName) {
    // The path doubles as the source name, so description errors point at the file.
    return CreateNodeMapFromXml(ReadTextFile(path), deviceName, path);
}

std::unique_ptr<NodeMapImpl> CreateNodeMapFromZip(const void* data, size_t size, const std::string& deviceName,
                                                  const std::string& sourceName) {
    return CreateNodeMapFromXml(ExtractXmlFromZipData(data, size, sourceName), deviceName, sourceName);
}

std::unique_ptr<NodeMapImpl> CreateConnectedNodeMap(const std::string& xml, IPort& port, const std::string& deviceName,
                                                    const std::string& portName) {
    auto map = CreateNodeMapFromXml(xml, deviceName);
    // Connect() reports an unknown name, or a node that is not a port, by returning false.
    // Throwing here also frees the map. The map keeps a plain pointer to the port and does not own
    // it.
    if (!map->Connect(&port, portName.c_str()))
        CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT,
                      "The description of '" << deviceName << "' has no port named '" << portName << "'");
    return map;
}

namespace {

// Keeps the two failures apart: no node of that name is an invalid argument, while a node without
// interface T is a failed cast whose message names the type it does have. The returned reference
// points into the map, which owns the node.
template <class T>
T& Typed(const INodeMap& map, const std::string& name, const char* interfaceName) {
    INode* node = map.GetNode(name.c_str());
    if (!node) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The node map has no feature named '" << name << "'");
    T* typed = dynamic_cast<T*>(node);
    if (!typed)
        CORVANE_THROW(GENICAM_ERR_DYNAMIC_CAST, "The feature '" << name << "' is no " << interfaceName << " but an "
                                                                << GetInterfaceName(node).c_str());
    return *typed;
}

}  // namespace

// The node is already an INode, so this cast cannot fail and a missing name is the only error.
INode& GetNode(const INodeMap& map, const std::string& name) { return Typed<INode>(map, name, "INode"); }
IValue& GetValue(const INodeMap& map, const std::string& name) { return Typed<IValue>(map, name, "IValue"); }
IInteger& GetInteger(const INodeMap& map, const std::string& name) { return Typed<IInteger>(map, name, "IInteger"); }
IFloat& GetFloat(const INodeMap& map, const std::string& name) { return Typed<IFloat>(map, name, "IFloat"); }
IBoolean& GetBoolean(const INodeMap& map, const std::string& name) { return Typed<IBoolean>(map, name, "IBoolean"); }
IString& GetString(const INodeMap& map, const std::string& name) { return Typed<IString>(map, name, "IString"); }
IEnumeration& GetEnumeration(const INodeMap& map, const std::string& name) {
    return Typed<IEnumeration>(map, name, "IEnumeration");
}
ICommand& GetCommand(const INodeMap& map, const std::string& name) { return Typed<ICommand>(map, name, "ICommand"); }
IRegister& GetRegister(const INodeMap& map, const std::string& name) { return Typed<IRegister>(map, name, "IRegister"); }
ICategory& GetCategory(const INodeMap& map, const std::string& name) { return Typed<ICategory>(map, name, "ICategory"); }

}  // namespace Corvane::GenApi::impl
