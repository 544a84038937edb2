// Cameras: the abstract camera, its common implementation and the smart pointer to it.
#pragma once

#include <cstdint>
#include <memory>

#include "Corvane/BasePtr.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/GenICam/gcstring.h"

namespace Corvane {

namespace detail {
class CameraDevice;
}

class CORVANE_API ICameraBase {
public:
    virtual ~ICameraBase() {}
    virtual void Init() = 0;
    virtual void DeInit() = 0;
    virtual bool IsInitialized() = 0;
    virtual bool IsValid() = 0;
    virtual void BeginAcquisition() = 0;
    virtual void EndAcquisition() = 0;
    virtual bool IsStreaming() const = 0;
    virtual GenICam::gcstring GetUniqueID() = 0;

protected:
    ICameraBase() {}
};

class CORVANE_API CameraBase : public ICameraBase {
public:
    ~CameraBase() override;
    void Init() override;
    void DeInit() override;
    bool IsInitialized() override;
    bool IsValid() override;
    void BeginAcquisition() override;
    void EndAcquisition() override;
    bool IsStreaming() const override;
    GenICam::gcstring GetUniqueID() override;

#ifndef SWIG
    explicit CameraBase(std::shared_ptr<detail::CameraDevice> device);
    detail::CameraDevice& Device() const;

protected:
    std::shared_ptr<detail::CameraDevice> m_device;
#endif
};

class CORVANE_API Camera : public CameraBase {
public:
    ~Camera() override;
#ifndef SWIG
    explicit Camera(std::shared_ptr<detail::CameraDevice> device);
#endif
};


}  // namespace Corvane
