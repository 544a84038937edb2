// A node map that a program makes itself and fills from a GenICam XML description.
#pragma once

#include "Corvane/GenApi/IDeviceInfo.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/GenApi/INodeMapDyn.h"

namespace Corvane {
namespace GenApi {

class CORVANE_API NodeMap : public INodeMap, public IDeviceInfo {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // A node map without nodes for the device "Device".
    NodeMap();
    // A node map without nodes for the named device.
    // @param DeviceName  The device's name (GetDeviceName()).
    explicit NodeMap(Corvane::GenICam::gcstring DeviceName);
    // Frees every node; nodes and pointers taken from the map must not be used afterwards.
    virtual ~NodeMap();

    // Loading. A map loads once; Destroy() empties it so that it can load again. A description that
    // is malformed, unsupported or inconsistent throws GENICAM_ERR_INVALID_ARGUMENT with the file,
    // line and reason, and leaves the map as it was.
    // @param FileName  Path of a GenICam XML file.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromFile(Corvane::GenICam::gcstring FileName);
    // Loads a description file with a second file's nodes injected into it.
    // @param TargetFileName  The main description.
    // @param InjectFileName  The nodes to add or replace.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromFileInject(Corvane::GenICam::gcstring TargetFileName, Corvane::GenICam::gcstring InjectFileName);
    // Loads the description held in a zip file.
    // @param ZipFileName  Path of the zip file.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromZIPFile(Corvane::GenICam::gcstring ZipFileName);
    // Loads the description held in zip data in memory.
    // @param zipData  The zip bytes.
    // @param zipSize  Their number.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromZIPData(const void* zipData, size_t zipSize);
    // Loads a description given as XML text.
    // @param XMLData  The XML.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromString(const Corvane::GenICam::gcstring& XMLData);
    // Loads a description text with a second text's nodes injected into it.
    // @param TargetXMLData  The main description.
    // @param InjectXMLData  The nodes to add or replace.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for a malformed, unsupported or inconsistent description
    //     (with file, line and reason; the map stays as it was); GENICAM_ERR_ACCESS when the map
    // already
    //     holds nodes.
    void LoadXMLFromStringInject(const Corvane::GenICam::gcstring& TargetXMLData,
                                 const Corvane::GenICam::gcstring& InjectXMLData);
    // The GenICam schema versions the loader reads ("1.0", "1.1").
    // @param SchemaVersions  Filled with the versions.
    void GetSupportedSchemaVersions(Corvane::GenICam::gcstring_vector& SchemaVersions) const;

    // INodeMap
    virtual void GetNodes(NodeList_t& Nodes) const;
    virtual INode* GetNode(const Corvane::GenICam::gcstring& key) const;
    virtual void InvalidateNodes() const;
    virtual bool Connect(IPort* pPort, const Corvane::GenICam::gcstring& PortName) const;
    virtual bool Connect(IPort* pPort) const;
    virtual Corvane::GenICam::gcstring GetDeviceName();
    virtual void Poll(int64_t ElapsedTime);
    virtual uint64_t GetNumNodes() const;

    // There is no XML cache: always true.
    static bool ClearXMLCache();
    // An opaque handle of the map.
    NodeMapHandle GetNodeMapHandle() const;

    // IDeviceInfo
    virtual Corvane::GenICam::gcstring GetModelName();
    virtual Corvane::GenICam::gcstring GetVendorName();
    virtual Corvane::GenICam::gcstring GetToolTip();
    virtual Corvane::GenICam::gcstring GetStandardNameSpace();
    virtual void GetGenApiVersion(Corvane::GenICam::Version_t& Version, uint16_t& Build);
    virtual void GetSchemaVersion(Corvane::GenICam::Version_t& Version);
    virtual void GetDeviceVersion(Corvane::GenICam::Version_t& Version);
    virtual Corvane::GenICam::gcstring GetProductGuid();
    virtual Corvane::GenICam::gcstring GetVersionGuid();

    // Releases every node that was loaded.
    void Destroy();

    // The node map implementation: an INodeMapDyn and IDeviceInfo as well.
    INodeMap* _Ptr;

private:
    NodeMap(const NodeMap&);
    NodeMap& operator=(const NodeMap&);
    INodeMapDyn* Dyn() const;
    IDeviceInfo* Info() const;
    INodeMapDyn* m_pMap;
};

}  // namespace GenApi
}  // namespace Corvane
