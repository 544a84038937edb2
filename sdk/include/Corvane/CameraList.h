// Lists of cameras handed out by the system and by interfaces.
#pragma once

#include <string>
#include <vector>

#include "Corvane/CameraPtr.h"

namespace Corvane {

class CORVANE_API ICameraList {
public:
    // Drops the list's references; cameras held elsewhere stay.
    virtual ~ICameraList() {}
    // The camera at index (Python: list[index]).
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual CameraPtr operator[](unsigned int index) = 0;
    // Number of cameras in the list.
    virtual unsigned int GetSize() const = 0;
    // The camera at index, from 0 to GetSize() - 1.
    // @param index  Position in the list.
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual CameraPtr GetByIndex(unsigned int index) const = 0;
    // The camera with the given serial number.
    // @param serialNumber  Serial number, as DeviceSerialNumber reports it.
    // @throws CORVANE_ERR_INVALID_PARAMETER when no camera of the list has it.
    virtual CameraPtr GetBySerial(std::string serialNumber) const = 0;
    // The camera with the given transport-layer device id.
    // @param deviceID  Device id, as GetUniqueID() reports it.
    // @throws CORVANE_ERR_INVALID_PARAMETER when no camera of the list has it.
    virtual CameraPtr GetByDeviceID(std::string deviceID) const = 0;
    // Empties the list, dropping its references to the cameras (needed before ReleaseInstance()).
    virtual void Clear() = 0;
    // Removes the camera at index from the list.
    // @param index  Position in the list.
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual void RemoveByIndex(unsigned int index) = 0;
    // Removes the camera with the given serial number from the list.
    // @param serialNumber  Serial number.
    // @throws CORVANE_ERR_INVALID_PARAMETER when no camera of the list has it.
    virtual void RemoveBySerial(std::string serialNumber) = 0;
    // Removes the camera with the given device id from the list.
    // @param deviceID  Device id.
    // @throws CORVANE_ERR_INVALID_PARAMETER when no camera of the list has it.
    virtual void RemoveByDeviceID(std::string deviceID) = 0;

protected:
    // An empty list.
    ICameraList() {}
};

class CORVANE_API CameraList : public ICameraList {
public:
    // An empty list.
    CameraList();
    // A second list of the same cameras.
    CameraList(const CameraList& other);
    // Makes this list hold the cameras of other.
    CameraList& operator=(const CameraList& other);
    // Drops the list's references to its cameras.
    ~CameraList() override;

    CameraPtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    CameraPtr GetByIndex(unsigned int index) const override;
    CameraPtr GetBySerial(std::string serialNumber) const override;
    CameraPtr GetByDeviceID(std::string deviceID) const override;
    void Clear() override;
    void RemoveByIndex(unsigned int index) override;
    void RemoveBySerial(std::string serialNumber) override;
    void RemoveByDeviceID(std::string deviceID) override;
    // Adds the cameras of another list that this one lacks.
    // @param list  The cameras to add.
    virtual void Append(const CameraList& list);

#ifndef SWIG
    // Adds one camera at the end.
    // @param camera  The camera.
    void Add(const CameraPtr& camera);
#endif

private:
    std::vector<CameraPtr> m_cameras;
};

}  // namespace Corvane
