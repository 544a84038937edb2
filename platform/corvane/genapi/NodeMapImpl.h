// The engine's node map: owns the nodes of one description, connects ports, guards every
// operation with one recursive mutex, and delivers change notifications to the callbacks of the
// node that changed and of every node that depends on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Corvane/GenApi/GenApi.h"
#include "genapi/NameIndex.h"
#include "genapi/XmlDescription.h"

namespace Corvane::GenApi::impl {

class NodeImpl;
class PortImpl;
class RegisterBase;

// The part of a node map that callback handles and port listeners may outlive the map with.
struct MapCore {
    std::recursive_mutex mutex;
    class NodeMapImpl* map = nullptr;
};

// A node reads through at most this many nodes, one referring to the next (pValue, pVariable,
// pIsAvailable, ...); a longer chain is refused when the description is loaded, so evaluating
// a node never runs out of stack.
constexpr int kMaxReferenceChain = 256;

// Nodes by name, looked up with any string form without building a std::string.
using NodeIndex = NameIndex;

class NodeMapImpl : public virtual INodeMapDyn, public virtual IDeviceInfo, public virtual IDestroy {
public:
    explicit NodeMapImpl(const std::string& deviceName = "Device");
    ~NodeMapImpl() override;
    NodeMapImpl(const NodeMapImpl&) = delete;
    NodeMapImpl& operator=(const NodeMapImpl&) = delete;

    // --- Platform API -------------------------------------------------------------------------
    // Builds the nodes of a parsed description. Throws (and changes nothing) when the map
    // already has nodes or the description is inconsistent.
    void Load(const XmlDescription& description);
    void LoadText(const std::string& xml, const std::string& source);
    NodeImpl* Find(std::string_view name) const;
    std::recursive_mutex& Mutex() const { return m_core->mutex; }
    // Runs f under the lock; when the outermost change ends, the callbacks of every node that
    // changed are called (an exception from a callback is passed on after all were called).
    void Mutate(const std::function<void()>& f);
    // The node and everything that depends on it changed; the node's own cache is dropped only
    // with invalidateSelf.
    void NotifyChanged(NodeImpl* node, bool invalidateSelf = true);
    // A register write through a port node: registers of the same port that overlap the
    // written range are changed too.
    void OnPortWritten(PortImpl* port, int64_t address, int64_t length, NodeImpl* writer);
    // The device changed its register memory behind the map's back.
    void InvalidateRegisterRange(IPort* port, int64_t address, int64_t length);
    // Connects the port node whose ChunkID is chunkId; false when there is none.
    bool ConnectChunkPort(const std::string& chunkId, IPort* port);
    void SetDeviceName(const std::string& name) { m_deviceName = name; }
    // Counts the changes of the map; a memoised result of a node is valid within one epoch.
    uint64_t ChangeEpoch() const { return m_changeEpoch; }

    // Callbacks (INode::RegisterCallback and Deregister()).
    CallbackHandleType AddCallback(NodeImpl* node, CNodeCallback* callback);
    bool RemoveCallback(NodeImpl* node, CallbackHandleType handle);

    // While building: the node of that name among the nodes being built.
    NodeImpl* FindBuilding(const std::string& name) const;

    // --- INodeMap -----------------------------------------------------------------------------
    void GetNodes(NodeList_t& Nodes) const override;
    INode* GetNode(const GenICam::gcstring& Name) const override;
    void InvalidateNodes() const override;
    bool Connect(IPort* pPort, const GenICam::gcstring& PortName) const override;
    bool Connect(IPort* pPort) const override;
    GenICam::gcstring GetDeviceName() override;
    void Poll(int64_t ElapsedTime) override;
    uint64_t GetNumNodes() const override;

    // --- INodeMapDyn --------------------------------------------------------------------------
    void LoadXMLFromFile(const GenICam::gcstring& FileName) override;
    void LoadXMLFromFileInject(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectFileName) override;
    void LoadXMLFromString(const GenICam::gcstring& XMLData) override;
    void LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData, const GenICam::gcstring& InjectXMLData) override;
    void LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) override;
    void LoadXMLFromZIPData(const void* zipData, size_t zipSize) override;
    void PreprocessXMLFromFile(const GenICam::gcstring& XMLFileName, const GenICam::gcstring& StyleSheetFileName,
                               const GenICam::gcstring& OutputFileName, const uint32_t XMLValidation = xvDefault) override;
    void PreprocessXMLFromZIPFile(const GenICam::gcstring& ZipFileName, const GenICam::gcstring& StyleSheetFileName,
                                  const GenICam::gcstring& OutputFileName, const uint32_t XMLValidation = xvDefault) override;
    void MergeXMLFiles(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectedFileName,
                       const GenICam::gcstring& OutputFileName) override;
    void ExtractIndependentSubtree(const GenICam::gcstring& XMLData, const GenICam::gcstring& InjectXMLData,
                                   const GenICam::gcstring& SubTreeRootNodeName,
                                   GenICam::gcstring& ExtractedSubtree) override;
    void GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const override;
    void ClearAllNodes() override;

    // --- IDeviceInfo --------------------------------------------------------------------------
    GenICam::gcstring GetModelName() override;
    GenICam::gcstring GetVendorName() override;
    GenICam::gcstring GetToolTip() override;
    GenICam::gcstring GetStandardNameSpace() override;
    void GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build) override;
    void GetSchemaVersion(GenICam::Version_t& Version) override;
    void GetDeviceVersion(GenICam::Version_t& Version) override;
    GenICam::gcstring GetProductGuid() override;
    GenICam::gcstring GetVersionGuid() override;

    // --- IDestroy -----------------------------------------------------------------------------
    void Destroy() override { delete this; }

private:
    struct Registration {
        NodeImpl* node = nullptr;
        CNodeCallback* callback = nullptr;
        bool alive = true;
    };
    struct Listener {
        IPort* port = nullptr;
        int id = 0;
        std::weak_ptr<void> alive;
    };

    void FirePending(bool swallow);
    void PurgeDeadCallbacks();
    void DestroyAllCallbacks();
    void DropListeners();
    bool ConnectPort(PortImpl* port, IPort* external) const;

    std::shared_ptr<MapCore> m_core;
    std::string m_deviceName;
    XmlDescription m_info;
    bool m_loaded = false;
    std::vector<std::unique_ptr<NodeImpl>> m_nodes;
    NodeIndex m_byName;
    std::vector<PortImpl*> m_ports;
    std::vector<NodeImpl*> m_polled;
    std::vector<std::unique_ptr<NodeImpl>> m_graveyard;
    const NodeIndex* m_building = nullptr;

    void NoteChange() const;

    mutable uint64_t m_changeEpoch = 1;
    int m_depth = 0;
    std::vector<NodeImpl*> m_pending;  // nodes whose callbacks are due (NodeImpl::pending)
    void AddPending(NodeImpl* node);
    // The change walk's queue, kept between walks so that a write allocates nothing.
    std::vector<NodeImpl*> m_walkQueue;
    uint64_t m_walkMark = 0;

    std::map<CallbackHandleType, Registration> m_callbacks;
    int m_firing = 0;
    bool m_needPurge = false;
    mutable std::vector<Listener> m_listeners;
};

}  // namespace Corvane::GenApi::impl
