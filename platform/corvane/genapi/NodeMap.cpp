// NodeMap: the node map a program makes itself; it owns an engine node map and forwards to it.
#include "Corvane/GenApi/NodeMap.h"

#include <cstdlib>
#include <new>

#include "genapi/NodeMapImpl.h"

namespace Corvane::GenApi {

// Pairs malloc with the free in operator delete, so the two must be changed together. A zero size
// is raised to 1 because malloc(0) may return null, which would here be mistaken for running out
// of memory.
void* NodeMap::operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void NodeMap::operator delete(void* p) { std::free(p); }

// Both fields refer to the one engine map made here. It is built before either is set, so a
// throwing engine constructor leaves nothing to undo.
NodeMap::NodeMap(GenICam::gcstring DeviceName) : _Ptr(nullptr), m_pMap(nullptr) {
    auto* map = new impl::NodeMapImpl(DeviceName.c_str());
    m_pMap = map;
    _Ptr = map;
}

// Only m_pMap is destroyed, since _Ptr names the same object and a second Destroy() would hit a
// dead map.
NodeMap::~NodeMap() {
    if (auto* destroy = dynamic_cast<IDestroy*>(m_pMap)) destroy->Destroy();
}

INodeMapDyn* NodeMap::Dyn() const { return m_pMap; }
// A cross cast between sibling interfaces of the engine object. It succeeds because the engine map
// also implements IDeviceInfo, which the getters below rely on when they dereference the result
// unchecked.
IDeviceInfo* NodeMap::Info() const { return dynamic_cast<IDeviceInfo*>(m_pMap); }

// As with the other loaders, the engine throws GENICAM_ERR_LOGICAL if a description is already
// loaded; call Destroy() first to load another.
void NodeMap::LoadXMLFromFile(GenICam::gcstring FileName) { Dyn()->LoadXMLFromFile(FileName); }
void NodeMap::LoadXMLFromFileInject(GenICam::gcstring TargetFileName, GenICam::gcstring InjectFileName) {
    Dyn()->LoadXMLFromFileInject(TargetFileName, InjectFileName);
}
void NodeMap::LoadXMLFromZIPFile(GenICam::gcstring ZipFileName) { Dyn()->LoadXMLFromZIPFile(ZipFileName); }
void NodeMap::LoadXMLFromZIPData(const void* zipData, size_t zipSize) { Dyn()->LoadXMLFromZIPData(zipData, zipSize); }
void NodeMap::LoadXMLFromString(const GenICam::gcstring& XMLData) { Dyn()->LoadXMLFromString(XMLData); }
void NodeMap::LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData, const GenICam::gcstring& InjectXMLData) {
    Dyn()->LoadXMLFromStringInject(TargetXMLData, InjectXMLData);
}
void NodeMap::GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const {
    Dyn()->GetSupportedSchemaVersions(SchemaVersions);
}

void NodeMap::GetNodes(NodeList_t& Nodes) const { Dyn()->GetNodes(Nodes); }
INode* NodeMap::GetNode(const GenICam::gcstring& key) const { return Dyn()->GetNode(key); }
void NodeMap::InvalidateNodes() const { Dyn()->InvalidateNodes(); }
bool NodeMap::Connect(IPort* pPort, const GenICam::gcstring& PortName) const { return Dyn()->Connect(pPort, PortName); }
// Without a name the engine connects the port node called "Device".
bool NodeMap::Connect(IPort* pPort) const { return Dyn()->Connect(pPort); }
GenICam::gcstring NodeMap::GetDeviceName() { return Dyn()->GetDeviceName(); }
void NodeMap::Poll(int64_t ElapsedTime) { Dyn()->Poll(ElapsedTime); }
uint64_t NodeMap::GetNumNodes() const { return Dyn()->GetNumNodes(); }

bool NodeMap::ClearXMLCache() { return true; }
// The handle is the engine pointer itself and carries no ownership, so it must not be used after
// this object is gone.
NodeMapHandle NodeMap::GetNodeMapHandle() const { return m_pMap; }

GenICam::gcstring NodeMap::GetModelName() { return Info()->GetModelName(); }
GenICam::gcstring NodeMap::GetVendorName() { return Info()->GetVendorName(); }
GenICam::gcstring NodeMap::GetToolTip() { return Info()->GetToolTip(); }
GenICam::gcstring NodeMap::GetStandardNameSpace() { return Info()->GetStandardNameSpace(); }
void NodeMap::GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build) { Info()->GetGenApiVersion(Version, Build); }
void NodeMap::GetSchemaVersion(GenICam::Version_t& Version) { Info()->GetSchemaVersion(Version); }
void NodeMap::GetDeviceVersion(GenICam::Version_t& Version) { Info()->GetDeviceVersion(Version); }
GenICam::gcstring NodeMap::GetProductGuid() { return Info()->GetProductGuid(); }
GenICam::gcstring NodeMap::GetVersionGuid() { return Info()->GetVersionGuid(); }

// Empties the engine map but keeps it, so this object stays usable and can load a new description.
void NodeMap::Destroy() { Dyn()->ClearAllNodes(); }

}  // namespace Corvane::GenApi
