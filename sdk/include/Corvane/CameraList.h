// Lists of cameras handed out by the system and by interfaces.
#pragma once

#include <string>
#include <vector>

#include "Corvane/CameraPtr.h"

namespace Corvane {

class CORVANE_API ICameraList {
public:
    virtual ~ICameraList() {}
    virtual CameraPtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual CameraPtr GetByIndex(unsigned int index) const = 0;
    virtual CameraPtr GetBySerial(std::string serialNumber) const = 0;
    virtual CameraPtr GetByDeviceID(std::string deviceID) const = 0;
    virtual void Clear() = 0;
    virtual void RemoveByIndex(unsigned int index) = 0;
    virtual void RemoveBySerial(std::string serialNumber) = 0;
    virtual void RemoveByDeviceID(std::string deviceID) = 0;

protected:
    ICameraList() {}
};

class CORVANE_API CameraList : public ICameraList {
public:
    CameraList();
    CameraList(const CameraList& other);
    CameraList& operator=(const CameraList& other);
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
    virtual void Append(const CameraList& list);

#ifndef SWIG
    void Add(const CameraPtr& camera);
#endif

private:
    std::vector<CameraPtr> m_cameras;
};

}  // namespace Corvane
