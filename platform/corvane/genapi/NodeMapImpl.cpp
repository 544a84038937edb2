/*
 * Implements the engine's node map: it turns a parsed description into linked nodes, finds them by
 * name, and carries changes from ports and nodes to caches and user callbacks. Load() creates,
 * links and checks the nodes before it commits them to the map. Changes run inside Mutate(), where
 * NotifyChanged() drops caches and queues nodes, and the outermost Mutate() fires their callbacks.
 * State is guarded by the recursive mutex in MapCore, a shared object that lets callback handles
 * and register listeners notice that the map has gone.
 */
#include "genapi/NodeMapImpl.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>

#include "core/Throw.h"
#include "events/DeliveryGate.h"
#include "genapi/EvaluationScope.h"
#include "genapi/FormulaNodes.h"
#include "genapi/RegisterNodes.h"
#include "genapi/RegisterSpace.h"
#include "genapi/ValueNodes.h"

namespace Corvane::GenApi::impl {

// --- Callback handles ----------------------------------------------------------------------------
// Handles are unique in the process; the table finds the map of a handle for Deregister().

namespace {

// Guards the handle table only. AddCallback() and RemoveCallback() take it while holding a map's
// mutex, so code that holds it must not go on to lock a map, or two threads could deadlock.
std::mutex g_handleMutex;
// The table is allocated once and not freed, so Deregister() still works from destructors that run
// at process exit. Its weak pointers do not keep a map's core alive.
std::unordered_map<CallbackHandleType, std::weak_ptr<MapCore>>& HandleTable() {
    static auto* table = new std::unordered_map<CallbackHandleType, std::weak_ptr<MapCore>>();
    return *table;
}
// Counting starts at 1 and AddCallback() takes the value before the increment, so the first handle
// is 1 and 0 is not handed out short of a wrap.
std::atomic<CallbackHandleType> g_nextHandle{1};

void ForgetHandle(CallbackHandleType handle) {
    std::lock_guard<std::mutex> lock(g_handleMutex);
    HandleTable().erase(handle);
}

}  // namespace

}  // namespace Corvane::GenApi::impl

namespace Corvane::GenApi {

// Needs only the handle, because the table leads to the map's core. An unknown or already removed
// handle is ignored.
void Deregister(CallbackHandleType pCallbackInfo) {
    std::shared_ptr<impl::MapCore> core;
    {
        std::lock_guard<std::mutex> lock(impl::g_handleMutex);
        auto it = impl::HandleTable().find(pCallbackInfo);
        if (it == impl::HandleTable().end()) return;
        // Takes a strong reference while the table is locked, so the core and its mutex survive
        // after that lock is released. The inner block ends before the map is locked, which keeps
        // the lock order described at g_handleMutex.
        core = it->second.lock();
        impl::HandleTable().erase(it);
    }
    if (!core) return;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // The destructor sets core->map to null under this same mutex, so a non-null pointer stays
    // valid for the whole call. The null node means that the owner is not checked.
    if (core->map) core->map->RemoveCallback(nullptr, pCallbackInfo);
}

}  // namespace Corvane::GenApi

namespace Corvane::GenApi::impl {

namespace {

// Picks the class by the exact, case-sensitive element name. References to other nodes are
// resolved later by Link(), since a node may name one that has not been created yet.
std::unique_ptr<NodeImpl> CreateNode(NodeMapImpl& map, const XmlNode& desc) {
    PropertyReader props(desc);
    std::unique_ptr<NodeImpl> node;
    const std::string& k = desc.kind;
    if (k == "Integer") node = std::make_unique<IntegerImpl>(map, props);
    else if (k == "IntReg") node = std::make_unique<IntRegImpl>(map, props);
    else if (k == "MaskedIntReg") node = std::make_unique<MaskedIntRegImpl>(map, props);
    else if (k == "Float") node = std::make_unique<FloatImpl>(map, props);
    else if (k == "FloatReg") node = std::make_unique<FloatRegImpl>(map, props);
    else if (k == "Converter") node = std::make_unique<ConverterImpl>(map, props);
    else if (k == "IntConverter") node = std::make_unique<IntConverterImpl>(map, props);
    else if (k == "SwissKnife") node = std::make_unique<SwissKnifeImpl>(map, props);
    else if (k == "IntSwissKnife") node = std::make_unique<IntSwissKnifeImpl>(map, props);
    else if (k == "Enumeration") node = std::make_unique<EnumerationImpl>(map, props);
    else if (k == "EnumEntry") node = std::make_unique<EnumEntryImpl>(map, props);
    else if (k == "Boolean") node = std::make_unique<BooleanImpl>(map, props);
    else if (k == "Command") node = std::make_unique<CommandImpl>(map, props);
    else if (k == "String") node = std::make_unique<StringImpl>(map, props);
    else if (k == "StringReg") node = std::make_unique<StringRegImpl>(map, props);
    else if (k == "Register") node = std::make_unique<RegisterImpl>(map, props);
    else if (k == "Category") node = std::make_unique<CategoryImpl>(map, props);
    else if (k == "Port") node = std::make_unique<PortImpl>(map, props);
    else if (k == "Node") node = std::make_unique<PlainNodeImpl>(map, props);
    else ThrowDescriptionError(desc.source, desc.line, "unknown node type <" + k + ">");
    // Must follow the construction above, because the constructors are what read the properties.
    props.CheckAllUsed();
    return node;
}

// Fails with the path of the first reference cycle among the reading dependencies, or names a
// node that reads through a longer chain of references than the engine evaluates.
void CheckReferences(const std::vector<std::unique_ptr<NodeImpl>>& nodes) {
    // White is unvisited, Grey is on the current path and Black is finished. White must stay
    // first: operator[] creates missing entries with value 0.
    enum Color : uint8_t { White, Grey, Black };
    std::unordered_map<const NodeImpl*, Color> color;
    std::unordered_map<const NodeImpl*, int> chain;  // the longest chain of references from a node
    auto skipped = [](const NodeImpl* from, const NodeImpl* to) {
        // An enumeration's entries are children for notification, not for reading.
        return dynamic_cast<const EnumerationImpl*>(from) && dynamic_cast<const EnumEntryImpl*>(to);
    };
    for (const auto& start : nodes) {
        if (color[start.get()] != White) continue;
        // An explicit stack holds each node with the index of its next child, so a long chain in a
        // description cannot exhaust the call stack.
        std::vector<std::pair<const NodeImpl*, size_t>> stack{{start.get(), 0}};
        color[start.get()] = Grey;
        while (!stack.empty()) {
            // These are references into the vector's last element. They must not be used after the
            // pop_back or emplace_back below, which is why the chain and colour are stored first
            // and next is advanced on reading.
            auto& [node, next] = stack.back();
            if (next >= node->readChildren.size()) {
                int longest = 0;
                for (const NodeImpl* child : node->readChildren)
                    if (!skipped(node, child)) longest = std::max(longest, chain[child]);
                // The children are finished by now, so their lengths are final. A leaf has longest
                // 0 and stores 1; a node reading it has longest 1 and stores 2, so longest counts
                // the references below the node.
                if (longest >= kMaxReferenceChain)
                    ThrowDescriptionError(node->Source(), node->Line(),
                                          "node '" + node->Name() + "' reads through a chain of more than " +
                                              std::to_string(kMaxReferenceChain) + " references");
                chain[node] = longest + 1;
                color[node] = Black;
                stack.pop_back();
                continue;
            }
            const NodeImpl* child = node->readChildren[next++];
            if (skipped(node, child)) continue;
            const Color c = color[child];
            // A Grey child is still on the stack, so this reference closes a loop. The path starts
            // where that child first appears: with A, B, C on the stack and C reading B, the
            // message says "B -> C -> B".
            if (c == Grey) {
                std::string path;
                bool on = false;
                for (const auto& frame : stack) {
                    if (frame.first == child) on = true;
                    if (on) path += frame.first->Name() + " -> ";
                }
                path += child->Name();
                ThrowDescriptionError(child->Source(), child->Line(), "reference cycle: " + path);
            }
            if (c == White) {
                color[child] = Grey;
                stack.emplace_back(child, 0);
            }
        }
    }
}

// Marks everything reachable from the category "Root" as a feature. Without a node of that name,
// nothing is marked.
void MarkFeatures(const NodeIndex& byName) {
    NodeImpl* root = byName.Find("Root");
    if (!root) return;
    std::vector<NodeImpl*> stack{root};
    while (!stack.empty()) {
        NodeImpl* n = stack.back();
        stack.pop_back();
        // The flag also serves as the visited mark, so a node listed in several categories is
        // expanded once and categories that contain each other do not loop forever.
        if (n->isFeature) continue;
        n->isFeature = true;
        if (auto* category = dynamic_cast<CategoryImpl*>(n))
            stack.insert(stack.end(), category->features.begin(), category->features.end());
    }
}

}  // namespace

// --- Construction and loading --------------------------------------------------------------------

NodeMapImpl::NodeMapImpl(const std::string& deviceName) : m_core(std::make_shared<MapCore>()), m_deviceName(deviceName) {
    m_core->map = this;
}

// Clearing core->map under the lock turns late Deregister() calls and register listeners into
// no-ops. m_firing is reset so that DestroyAllCallbacks() purges at once instead of waiting for a
// notification that would no longer end in this map.
NodeMapImpl::~NodeMapImpl() {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    m_core->map = nullptr;
    m_firing = 0;
    DestroyAllCallbacks();
    DropListeners();
    for (auto& n : m_nodes) n->MarkDead();
}

void NodeMapImpl::Load(const XmlDescription& description) {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    if (m_loaded)
        CORVANE_THROW(GENICAM_ERR_LOGICAL, "The node map already holds a description; clear it before loading another");
    // Everything is built in locals and the map's fields are assigned only after all checks, so a
    // failing description leaves the map unloaded and ready for another attempt.
    std::vector<std::unique_ptr<NodeImpl>> nodes;
    NodeIndex byName;
    nodes.reserve(description.nodes.size());
    for (const XmlNode& desc : description.nodes) {
        std::unique_ptr<NodeImpl> node = CreateNode(*this, desc);
        if (!byName.Insert(desc.name, node.get()))
            ThrowDescriptionError(desc.source, desc.line, "a node named '" + desc.name + "' is defined twice");
        nodes.push_back(std::move(node));
    }
    // Link() looks up its targets through FindBuilding(), and m_byName does not hold the new nodes
    // yet. The pointer refers to a local, so it is reset on both the normal and the throwing path.
    m_building = &byName;
    try {
        for (auto& n : nodes) n->Link();
    } catch (...) {
        m_building = nullptr;
        throw;
    }
    m_building = nullptr;
    // Runs after linking, since it follows the links between nodes and needs them complete.
    CheckReferences(nodes);
    MarkFeatures(byName);
    m_ports.clear();
    m_polled.clear();
    for (auto& n : nodes) {
        if (auto* port = dynamic_cast<PortImpl*>(n.get())) m_ports.push_back(port);
        // Poll() takes the elapsed time modulo this period, so a node with period 0 must not enter
        // the list.
        if (n->GetPollingTime() > 0) m_polled.push_back(n.get());
    }
    // Moving the vector moves the unique_ptrs, not the nodes, so the raw pointers in the index,
    // m_ports and m_polled stay valid.
    m_nodes = std::move(nodes);
    m_byName = std::move(byName);
    // Keeps the general data for the IDeviceInfo getters; the node descriptions are dropped
    // because the built nodes replace them.
    m_info = description;
    m_info.nodes.clear();
    m_loaded = true;
}

void NodeMapImpl::LoadText(const std::string& xml, const std::string& source) { Load(ParseDescription(xml, source)); }

// A name may carry one namespace prefix, which is cut off: "Std::Width" finds "Width". Returns
// null when there is no such node.
NodeImpl* NodeMapImpl::Find(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    if (name.starts_with("Std::")) name.remove_prefix(5);
    else if (name.starts_with("Cust::")) name.remove_prefix(6);
    return m_byName.Find(name);
}

// During Load() this searches the nodes being built, at other times the loaded ones.
NodeImpl* NodeMapImpl::FindBuilding(const std::string& name) const {
    if (m_building) return m_building->Find(name);
    return Find(name);
}

// --- Changes and callbacks -----------------------------------------------------------------------

void NodeMapImpl::Mutate(const std::function<void()>& f) {
    // Calls may nest, and only the outermost one fires callbacks. Changes made by f are thus
    // announced together once f has finished, and a node changed several times is announced once.
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    ++m_depth;
    try {
        f();
    } catch (...) {
        // What f changed before it threw is still announced, but errors from callbacks are
        // swallowed so that the caller sees the original exception.
        if (--m_depth == 0) FirePending(true);
        throw;
    }
    // The depth is back to 0 before callbacks run, so a callback that changes a node opens its own
    // outermost Mutate(), and its changes fire before it continues.
    if (--m_depth == 0) FirePending(false);
}

// Comes before caches are dropped or nodes leave the map, so that evaluation state from before the
// change is not carried on.
void NodeMapImpl::NoteChange() const {
    ++m_changeEpoch;
    EvaluationScope::Renew();
}

void NodeMapImpl::NotifyChanged(NodeImpl* node, bool invalidateSelf) {
    if (!node) return;
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    NoteChange();
    // Outside Mutate() nobody would fire the queued callbacks, so the call wraps itself in one;
    // the inner call then finds depth 1 and does the walk.
    if (m_depth == 0) {
        Mutate([&] { NotifyChanged(node, invalidateSelf); });
        return;
    }
    // Breadth first over the dependents, each node once (marked with this walk's number). The
    // walk never starts another: InvalidateCache only drops caches.
    std::vector<NodeImpl*>& queue = m_walkQueue;
    // A new number for each walk makes the old marks stale without a pass to clear them. The queue
    // is a member so that its memory is reused.
    const uint64_t mark = ++m_walkMark;
    queue.clear();
    queue.push_back(node);
    node->walkMark = mark;
    // Loops by index because push_back may reallocate the queue. If A has dependents B and C, and
    // both have D, the order is A, B, C, D, with D visited once.
    for (size_t i = 0; i < queue.size(); ++i) {
        NodeImpl* n = queue[i];
        // With invalidateSelf false the starting node keeps its cached value, yet its callbacks
        // still fire and its dependents are still invalidated.
        if (n != node || invalidateSelf) n->InvalidateCache();
        AddPending(n);
        for (NodeImpl* d : n->dependents)
            if (d->walkMark != mark) {
                d->walkMark = mark;
                queue.push_back(d);
            }
    }
}

// The flag keeps a node from being queued twice, however many changes reach it before the batch
// fires.
void NodeMapImpl::AddPending(NodeImpl* node) {
    if (node->pending) return;
    node->pending = true;
    m_pending.push_back(node);
}

void NodeMapImpl::FirePending(bool swallow) {
    std::exception_ptr first;
    while (!m_pending.empty()) {
        std::vector<NodeImpl*> batch;
        // Takes the queue away and clears the flags before any callback runs, so a callback that
        // changes a node of this very batch can queue it again.
        batch.swap(m_pending);
        for (NodeImpl* node : batch) node->pending = false;
        ++m_firing;
        // The whole batch gets the first type before any node gets the second, and every live
        // callback is called once with each.
        for (ECallbackType type : {cbPostInsideLock, cbPostOutsideLock}) {
            for (NodeImpl* node : batch) {
                // Works on a copy, since a callback may register another one on the same node and
                // so reallocate the list.
                const std::vector<CallbackHandleType> handles = node->callbacks;
                for (CallbackHandleType h : handles) {
                    // Looked up again for each call, because an earlier callback may have
                    // deregistered this one. While m_firing is above 0 such entries are only
                    // marked dead.
                    auto it = m_callbacks.find(h);
                    if (it == m_callbacks.end() || !it->second.alive) continue;
                    const Corvane::detail::DeliveryGate::Pass pass;
                    if (!pass) continue;  // the host is shutting down: no more calls into user code
                    try {
                        const EvaluationScope::Suspension outside;
                        (*it->second.callback)(type);
                    } catch (const abi::__forced_unwind&) {
                        // glibc uses this exception to unwind a cancelled or exiting thread and
                        // aborts the process if a handler does not rethrow it, so it must not
                        // reach the catch-all below.
                        throw;
                    } catch (...) {
                        // One failing callback does not stop the others. The first error is kept
                        // and rethrown after the queue is empty, unless the caller asked to
                        // swallow it.
                        if (!first) first = std::current_exception();
                    }
                }
            }
        }
        --m_firing;
        // Only the outermost notification purges, because an outer one may still be inside a
        // callback that has been marked dead.
        if (m_firing == 0 && m_needPurge) PurgeDeadCallbacks();
    }
    if (first && !swallow) std::rethrow_exception(first);
}

// The map takes over the callback object and ends its life with Destroy() on removal. The table
// entry is made with the map already locked, so a handle cannot be used before its registration is
// complete.
CallbackHandleType NodeMapImpl::AddCallback(NodeImpl* node, CNodeCallback* callback) {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    const CallbackHandleType handle = g_nextHandle++;
    {
        std::lock_guard<std::mutex> tableLock(g_handleMutex);
        HandleTable()[handle] = m_core;
    }
    Registration r;
    r.node = node;
    r.callback = callback;
    m_callbacks[handle] = r;
    node->callbacks.push_back(handle);
    return handle;
}

// A null node accepts any owner. Returns false if the handle is unknown, already removed or
// belongs to another node.
bool NodeMapImpl::RemoveCallback(NodeImpl* node, CallbackHandleType handle) {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    auto it = m_callbacks.find(handle);
    if (it == m_callbacks.end() || !it->second.alive || (node && it->second.node != node)) return false;
    ForgetHandle(handle);
    if (m_firing > 0) {
        // The callback may be running right now: dispose of it when the notification ends.
        it->second.alive = false;
        m_needPurge = true;
        return true;
    }
    NodeImpl* owner = it->second.node;
    CNodeCallback* callback = it->second.callback;
    // The handle leaves both the node's list and the map before Destroy() runs, so code called
    // from there finds no trace of it.
    owner->callbacks.erase(std::remove(owner->callbacks.begin(), owner->callbacks.end(), handle), owner->callbacks.end());
    m_callbacks.erase(it);
    callback->Destroy();
    return true;
}

void NodeMapImpl::PurgeDeadCallbacks() {
    m_needPurge = false;
    for (auto it = m_callbacks.begin(); it != m_callbacks.end();) {
        if (it->second.alive) {
            ++it;
            continue;
        }
        // Owner, callback and handle are copied out first, since erasing the entry invalidates
        // them.
        NodeImpl* owner = it->second.node;
        CNodeCallback* callback = it->second.callback;
        const CallbackHandleType handle = it->first;
        owner->callbacks.erase(std::remove(owner->callbacks.begin(), owner->callbacks.end(), handle), owner->callbacks.end());
        it = m_callbacks.erase(it);
        callback->Destroy();
    }
}

// Inside a notification the entries are only marked dead and the purge waits for its end. The
// purge still touches the owner nodes, which is one reason why ClearAllNodes() keeps them.
void NodeMapImpl::DestroyAllCallbacks() {
    for (auto& entry : m_callbacks) {
        if (entry.second.alive) ForgetHandle(entry.first);
        entry.second.alive = false;
    }
    if (m_firing > 0) {
        m_needPurge = true;
        return;
    }
    PurgeDeadCallbacks();
}

// --- Ports ---------------------------------------------------------------------------------------

void NodeMapImpl::OnPortWritten(PortImpl* port, int64_t address, int64_t length, NodeImpl* writer) {
    // The writing register is left out, so this call does not drop its cache; the other registers
    // that overlap the written range must be read anew.
    port->ForEachOverlapping(address, length, [&](RegisterBase* r) {
        if (r != writer) NotifyChanged(r, true);
    });
}

// Ports are matched by the external object, and several port nodes may share one. The single
// Mutate() merges their changes into one round of callbacks.
void NodeMapImpl::InvalidateRegisterRange(IPort* port, int64_t address, int64_t length) {
    Mutate([&] {
        for (PortImpl* p : m_ports) {
            if (p->External() != port) continue;
            p->ForEachOverlapping(address, length, [&](RegisterBase* r) { NotifyChanged(r, true); });
        }
    });
}

bool NodeMapImpl::ConnectPort(PortImpl* port, IPort* external) const {
    // Connect() is const in the interface, but connecting changes listeners and caches, hence the
    // cast.
    auto* self = const_cast<NodeMapImpl*>(this);
    self->Mutate([&] {
        port->ConnectTo(external);
        if (auto* space = dynamic_cast<RegisterSpace*>(external)) {
            // One listener per register space is enough, even with several ports on it, because
            // InvalidateRegisterRange() visits every port connected to that space.
            const bool known = std::any_of(m_listeners.begin(), m_listeners.end(),
                                           [&](const Listener& l) { return l.port == external; });
            if (!known) {
                // The listener holds the core weakly, so it neither prolongs its life nor touches
                // a destroyed map: it stops if the core has expired or its map pointer is null.
                std::weak_ptr<MapCore> weak = m_core;
                Listener l;
                l.port = external;
                l.alive = space->AliveToken();
                l.id = space->AddChangeListener([weak, external](int64_t address, int64_t length) {
                    std::shared_ptr<MapCore> core = weak.lock();
                    if (!core) return;
                    std::lock_guard<std::recursive_mutex> lock(core->mutex);
                    if (core->map) core->map->InvalidateRegisterRange(external, address, length);
                });
                m_listeners.push_back(l);
            }
        }
        // Values read through the previous connection are stale, so the port and all that depends
        // on it are invalidated.
        self->NotifyChanged(port, true);
    });
    return true;
}

// l.port is a raw pointer and the space may already be destroyed. The token must be tested first,
// as even the dynamic_cast needs a living object.
void NodeMapImpl::DropListeners() {
    for (const Listener& l : m_listeners)
        if (!l.alive.expired())
            if (auto* space = dynamic_cast<RegisterSpace*>(l.port)) space->RemoveChangeListener(l.id);
    m_listeners.clear();
}

// Ports without a chunk id are skipped, so an empty chunkId matches nothing. The first match is
// connected; false means there was none.
bool NodeMapImpl::ConnectChunkPort(const std::string& chunkId, IPort* port) {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    for (PortImpl* p : m_ports)
        if (!p->ChunkId().empty() && p->ChunkId() == chunkId) return ConnectPort(p, port);
    return false;
}

// --- INodeMap ------------------------------------------------------------------------------------

void NodeMapImpl::GetNodes(NodeList_t& Nodes) const {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    Nodes.clear();
    Nodes.reserve(m_nodes.size());
    for (const auto& n : m_nodes) Nodes.push_back(n.get());
}

INode* NodeMapImpl::GetNode(const GenICam::gcstring& Name) const { return Find(Name.c_str()); }

// Every node is visited directly, so no walk over dependents is needed, and the callbacks of each
// fire once at the end.
void NodeMapImpl::InvalidateNodes() const {
    auto* self = const_cast<NodeMapImpl*>(this);
    self->Mutate([&] {
        NoteChange();
        for (const auto& n : m_nodes) {
            n->InvalidateCache();
            self->AddPending(n.get());
        }
    });
}

bool NodeMapImpl::Connect(IPort* pPort, const GenICam::gcstring& PortName) const {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    NodeImpl* node = Find(PortName.c_str());
    // The cast gives null both for a missing node and for one that is not a port, so one test
    // covers both.
    auto* port = dynamic_cast<PortImpl*>(node);
    if (!port) return false;
    return ConnectPort(port, pPort);
}

bool NodeMapImpl::Connect(IPort* pPort) const { return Connect(pPort, "Device"); }

GenICam::gcstring NodeMapImpl::GetDeviceName() { return m_deviceName.c_str(); }

// Adds the elapsed time to each polled node and keeps the remainder. With period 1000 and steps of
// 300, the fourth call reaches 1200, notifies and leaves 200. A single step of 2500 notifies once
// and leaves 500.
void NodeMapImpl::Poll(int64_t ElapsedTime) {
    Mutate([&] {
        for (NodeImpl* n : m_polled) {
            const int64_t period = n->GetPollingTime();
            n->pollElapsed += ElapsedTime;
            if (n->pollElapsed >= period) {
                n->pollElapsed %= period;
                NotifyChanged(n, true);
            }
        }
    });
}

uint64_t NodeMapImpl::GetNumNodes() const {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    return m_nodes.size();
}

// --- INodeMapDyn ---------------------------------------------------------------------------------

void NodeMapImpl::LoadXMLFromFile(const GenICam::gcstring& FileName) {
    const std::string path = FileName.c_str();
    LoadText(ReadTextFile(path), path);
}

void NodeMapImpl::LoadXMLFromFileInject(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectFileName) {
    const std::string target = TargetFileName.c_str(), inject = InjectFileName.c_str();
    const std::string injectXml = ReadTextFile(inject);
    Load(ParseDescription(ReadTextFile(target), target, &injectXml, inject));
}

void NodeMapImpl::LoadXMLFromString(const GenICam::gcstring& XMLData) { LoadText(XMLData.c_str(), "XML string"); }

void NodeMapImpl::LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData, const GenICam::gcstring& InjectXMLData) {
    const std::string inject = InjectXMLData.c_str();
    Load(ParseDescription(TargetXMLData.c_str(), "XML string", &inject, "injected XML string"));
}

void NodeMapImpl::LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) {
    const std::string path = ZipFileName.c_str();
    LoadText(ExtractXmlFromZipFile(path), path);
}

void NodeMapImpl::LoadXMLFromZIPData(const void* zipData, size_t zipSize) {
    LoadText(ExtractXmlFromZipData(zipData, zipSize, "ZIP data"), "ZIP data");
}

namespace {

// The text is written out unchanged, and only after it has loaded into a temporary map, so a
// faulty description throws before the output file is touched.
void Preprocess(const std::string& xml, const std::string& source, const GenICam::gcstring& StyleSheetFileName,
                const GenICam::gcstring& OutputFileName) {
    if (!StyleSheetFileName.empty())
        CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Style sheet transformations are not supported (style sheet '"
                                                        << StyleSheetFileName.c_str() << "')");
    // Validates the description by building it, then writes it out.
    NodeMapImpl check;
    check.LoadText(xml, source);
    WriteTextFile(OutputFileName.c_str(), xml);
}

}  // namespace

void NodeMapImpl::PreprocessXMLFromFile(const GenICam::gcstring& XMLFileName, const GenICam::gcstring& StyleSheetFileName,
                                        const GenICam::gcstring& OutputFileName, const uint32_t) {
    Preprocess(ReadTextFile(XMLFileName.c_str()), XMLFileName.c_str(), StyleSheetFileName, OutputFileName);
}

void NodeMapImpl::PreprocessXMLFromZIPFile(const GenICam::gcstring& ZipFileName, const GenICam::gcstring& StyleSheetFileName,
                                           const GenICam::gcstring& OutputFileName, const uint32_t) {
    Preprocess(ExtractXmlFromZipFile(ZipFileName.c_str()), ZipFileName.c_str(), StyleSheetFileName, OutputFileName);
}

void NodeMapImpl::MergeXMLFiles(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectedFileName,
                                const GenICam::gcstring& OutputFileName) {
    const std::string target = TargetFileName.c_str(), inject = InjectedFileName.c_str();
    // Both inputs are read and merged before writing starts, so the output may name one of the
    // input files.
    WriteTextFile(OutputFileName.c_str(), MergeDescriptions(ReadTextFile(target), target, ReadTextFile(inject), inject));
}

void NodeMapImpl::ExtractIndependentSubtree(const GenICam::gcstring& XMLData, const GenICam::gcstring& InjectXMLData,
                                            const GenICam::gcstring& SubTreeRootNodeName,
                                            GenICam::gcstring& ExtractedSubtree) {
    ExtractedSubtree = ExtractSubtree(XMLData.c_str(), InjectXMLData.c_str(), SubTreeRootNodeName.c_str()).c_str();
}

void NodeMapImpl::GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const {
    SchemaVersions.clear();
    SchemaVersions.push_back("1.0");
    SchemaVersions.push_back("1.1");
}

// Returns the map to its unloaded state so that Load() works again. Ports have to be connected
// anew afterwards, as their nodes and listeners are gone.
void NodeMapImpl::ClearAllNodes() {
    std::lock_guard<std::recursive_mutex> lock(m_core->mutex);
    NoteChange();
    DestroyAllCallbacks();
    DropListeners();
    for (auto& n : m_nodes) {
        n->MarkDead();
        // Nodes are retired rather than freed, so pointers held by callers or by a notification in
        // progress still refer to existing objects. The price is memory that grows with each clear
        // and reload.
        m_graveyard.push_back(std::move(n));
    }
    m_nodes.clear();
    m_byName.Clear();
    m_ports.clear();
    m_polled.clear();
    // Changes still waiting are dropped without callbacks; the retired nodes exist, so resetting
    // their flags is valid.
    for (NodeImpl* node : m_pending) node->pending = false;
    m_pending.clear();
    m_info = XmlDescription();
    m_loaded = false;
}

// --- IDeviceInfo ---------------------------------------------------------------------------------

GenICam::gcstring NodeMapImpl::GetModelName() { return m_info.modelName.c_str(); }
// Like the other text getters, this reads m_info, which Load() fills after its checks and
// ClearAllNodes() resets.
GenICam::gcstring NodeMapImpl::GetVendorName() { return m_info.vendorName.c_str(); }
GenICam::gcstring NodeMapImpl::GetToolTip() { return m_info.toolTip.c_str(); }
GenICam::gcstring NodeMapImpl::GetStandardNameSpace() { return m_info.standardNameSpace.c_str(); }
GenICam::gcstring NodeMapImpl::GetProductGuid() { return m_info.productGuid.c_str(); }
GenICam::gcstring NodeMapImpl::GetVersionGuid() { return m_info.versionGuid.c_str(); }

// The engine reports its own fixed version, 3.4.0 build 0, whatever description is loaded; the
// schema and device versions below come from the description.
void NodeMapImpl::GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build) {
    Version.Major = 3;
    Version.Minor = 4;
    Version.SubMinor = 0;
    Build = 0;
}

void NodeMapImpl::GetSchemaVersion(GenICam::Version_t& Version) {
    Version.Major = m_info.schemaVersion[0];
    Version.Minor = m_info.schemaVersion[1];
    Version.SubMinor = m_info.schemaVersion[2];
}

void NodeMapImpl::GetDeviceVersion(GenICam::Version_t& Version) {
    Version.Major = m_info.deviceVersion[0];
    Version.Minor = m_info.deviceVersion[1];
    Version.SubMinor = m_info.deviceVersion[2];
}

}  // namespace Corvane::GenApi::impl
