/*
 * Keeps camera handles in order and finds or drops them by position, serial number or device ID.
 * The string lookups go through the handles one by one and read the identity of the device behind
 * each; the first match wins. Asking for an entry that is not there throws, while removing by a
 * string that matches nothing changes nothing. Each handle is a share in its camera, so a filled
 * list keeps System::ReleaseInstance from succeeding.
 */
#include "Corvane/CameraList.h"

#include <algorithm>

#include "core/Throw.h"
#include "system/CameraDevice.h"

namespace Corvane {

namespace {
// The cast is unchecked, so the handle must not be empty and its camera must be a CameraBase.
const detail::DeviceIdentity& IdentityOf(const CameraPtr& camera) {
    return static_cast<CameraBase&>(*camera.Shared()).Device().Identity();
}
}  // namespace

CameraList::CameraList() = default;
CameraList::CameraList(const CameraList& other) = default;
CameraList& CameraList::operator=(const CameraList& other) = default;
CameraList::~CameraList() = default;

CameraPtr CameraList::operator[](unsigned int index) { return GetByIndex(index); }
unsigned int CameraList::GetSize() const { return static_cast<unsigned int>(m_cameras.size()); }

CameraPtr CameraList::GetByIndex(unsigned int index) const {
    if (index >= m_cameras.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX,
                      "Camera index " << index << " is out of range; the list holds " << m_cameras.size());
    return m_cameras[index];
}

CameraPtr CameraList::GetBySerial(std::string serialNumber) const {
    for (const auto& camera : m_cameras)
        if (IdentityOf(camera).serialNumber == serialNumber) return camera;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No camera with serial number '" << serialNumber << "' in the list");
}

CameraPtr CameraList::GetByDeviceID(std::string deviceID) const {
    for (const auto& camera : m_cameras)
        if (IdentityOf(camera).deviceID == deviceID) return camera;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No camera with device ID '" << deviceID << "' in the list");
}

void CameraList::Clear() { m_cameras.clear(); }

void CameraList::RemoveByIndex(unsigned int index) {
    if (index >= m_cameras.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX,
                      "Camera index " << index << " is out of range; the list holds " << m_cameras.size());
    // Later entries move down one place: after removing index 0 of three, the old index 1 is the
    // new 0.
    m_cameras.erase(m_cameras.begin() + index);
}

void CameraList::RemoveBySerial(std::string serialNumber) {
    std::erase_if(m_cameras, [&](const CameraPtr& c) { return IdentityOf(c).serialNumber == serialNumber; });
}

void CameraList::RemoveByDeviceID(std::string deviceID) {
    std::erase_if(m_cameras, [&](const CameraPtr& c) { return IdentityOf(c).deviceID == deviceID; });
}

void CameraList::Append(const CameraList& list) {
    // Iterate over a copy so that appending a list to itself is safe; a camera is listed once.
    std::vector<CameraPtr> added = list.m_cameras;
    for (auto& camera : added) {
        const bool present = std::any_of(m_cameras.begin(), m_cameras.end(),
                                         [&](const CameraPtr& c) { return c == camera; });
        // The check also sees entries added earlier in this loop, so appending [B, B] to [A] gives
        // [A, B].
        if (!present) m_cameras.push_back(camera);
    }
}

// Takes the handle as it comes, without the duplicate check that Append makes.
void CameraList::Add(const CameraPtr& camera) { m_cameras.push_back(camera); }

}  // namespace Corvane
