/*
 * Presents one provider interface to programs: lists its cameras, passes their arrival and removal
 * to registered handlers and sends action commands. Plug events come from the CameraDirectory
 * listener set up in the constructor and are filtered by interface ID. Camera lists combine two
 * sources, the directory's present cameras and m_lastSeen, the serials of the last enumeration.
 * The free functions at the end are shared with System, so its handlers and action callers get the
 * same numbers and results.
 */
#include "system/InterfaceObject.h"

#include <algorithm>

#include "core/Throw.h"
#include "logging/Logger.h"
#include "system/CameraDevice.h"
#include "system/CameraDirectory.h"

namespace Corvane::detail {

// The base is initialised before m_provided, so it reads the node map while provided still holds
// the interface; only then is the pointer moved.
InterfaceObject::InterfaceObject(CameraProvider& provider, std::shared_ptr<ProviderInterface> provided)
    : IInterface(&provided->TLNodeMap()), m_provider(provider), m_provided(std::move(provided)) {
    m_lastSeen = PluggedSerials();
    // The listener captures this, so the destructor has to remove it.
    m_listener = CameraDirectory::Instance().AddListener(
        [this](const DeviceIdentity& camera, bool plugged) { OnPlugged(camera, plugged); });
}

InterfaceObject::~InterfaceObject() { CameraDirectory::Instance().RemoveListener(m_listener); }

bool InterfaceObject::IsValid() { return m_provider.IsInterfacePlugged(Identity().id); }

std::set<std::string> InterfaceObject::PluggedSerials() const {
    std::set<std::string> serials;
    for (const auto& device : m_provider.PluggedDevices(Identity().id)) serials.insert(device->Identity().serialNumber);
    return serials;
}

void InterfaceObject::OnPlugged(const DeviceIdentity& camera, bool plugged) {
    if (camera.interfaceID != Identity().id) return;
    const uint64_t number = SerialAsNumber(camera.serialNumber);
    m_handlers.ForEach(
        [&](EventHandler& handler) {
            if (plugged) {
                if (auto* h = dynamic_cast<IDeviceArrivalEventHandler*>(&handler)) h->OnDeviceArrival(number);
            } else if (auto* h = dynamic_cast<IDeviceRemovalEventHandler*>(&handler)) {
                h->OnDeviceRemoval(number);
            }
        },
        [](const char* what) { CORVANE_LOG(LOG_LEVEL_ERROR, "Events", "An arrival/removal handler failed: " << what); });
}

CameraList InterfaceObject::GetCameras(bool updateCameras) const {
    std::lock_guard lock(m_mutex);
    if (updateCameras) const_cast<InterfaceObject*>(this)->m_lastSeen = PluggedSerials();
    CameraList list;
    // A camera must be both present and in m_lastSeen: one plugged in since the last enumeration
    // stays out until an update, one unplugged since drops out at once.
    for (const auto& camera : CameraDirectory::Instance().PluggedCameras(Identity().id))
        if (m_lastSeen.count(camera->Device().Identity().serialNumber)) list.Add(CameraPtr(camera));
    return list;
}

bool InterfaceObject::UpdateCameras() {
    std::lock_guard lock(m_mutex);
    std::set<std::string> seen = PluggedSerials();
    // Only the sets of serials are compared, so a camera that left and came back between two calls
    // is no change.
    const bool changed = seen != m_lastSeen;
    m_lastSeen = std::move(seen);
    return changed;
}

GenApi::INodeMap& InterfaceObject::GetTLNodeMap() const { return m_provided->TLNodeMap(); }

void InterfaceObject::RegisterEventHandler(EventHandler& handler) {
    if (!dynamic_cast<IDeviceArrivalEventHandler*>(&handler) && !dynamic_cast<IDeviceRemovalEventHandler*>(&handler))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "An interface takes device arrival and removal handlers only");
    m_handlers.Add(handler);
}

void InterfaceObject::UnregisterEventHandler(EventHandler& handler) { m_handlers.Remove(handler); }

// The loop binds each camera by reference, because a copy would be a third share and make every
// camera look held.
bool InterfaceObject::IsInUse() const {
    // The directory keeps one share of every camera and the list below another; any further
    // share is the program's.
    for (const auto& camera : CameraDirectory::Instance().AllCameras())
        if (camera->Device().Identity().interfaceID == Identity().id && camera.use_count() > 2) return true;
    return false;
}

void InterfaceObject::Broadcast(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                std::vector<ActionCommandResult>& answers) const {
    m_provided->SendActionCommand(deviceKey, groupKey, groupMask, answers);
}

void InterfaceObject::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                        unsigned long long actionTime, unsigned int* pResultSize,
                                        ActionCommandResult results[]) const {
    if (!TakesActionCommands())
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE,
                      "Action commands travel over GigE Vision; " << Identity().id << " is a " << Identity().kind
                                                                   << " interface");
    (void)actionTime;  // the virtual cameras keep no PTP time: a scheduled action runs at once
    std::vector<ActionCommandResult> answers;
    Broadcast(deviceKey, groupKey, groupMask, answers);
    ReportActionAnswers(answers, pResultSize, results);
}

void ReportActionAnswers(const std::vector<ActionCommandResult>& answers, unsigned int* pResultSize,
                         ActionCommandResult results[]) {
    // Without a count the buffer's size is unknown, so results is left alone even when given.
    if (!pResultSize) return;
    if (results) {
        // With room for 4 and 6 answers, 4 are copied and 6 is reported, which tells the caller
        // that 2 are missing; with a null buffer only the count is given.
        const size_t room = std::min<size_t>(*pResultSize, answers.size());
        std::copy_n(answers.begin(), room, results);
    }
    *pResultSize = static_cast<unsigned int>(answers.size());
}

uint64_t SerialAsNumber(const std::string& serial) {
    uint64_t value = 0;
    // Other characters are skipped: "A12-3" becomes 123, and a serial without digits becomes 0. A
    // value beyond 64 bits wraps around.
    for (char c : serial)
        if (c >= '0' && c <= '9') value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

}  // namespace Corvane::detail
