// The device behind a camera object: identity, connection state and acquisition state.
#pragma once

#include <mutex>
#include <string>

namespace Corvane::detail {

struct CameraIdentity {
    std::string serialNumber;
    std::string modelName;
    std::string vendorName;
    std::string deviceID;
};

class CameraDevice {
public:
    explicit CameraDevice(CameraIdentity identity);

    const CameraIdentity& Identity() const { return m_identity; }

    void Init();
    void DeInit();
    bool IsInitialized() const;
    void BeginAcquisition();
    void EndAcquisition();
    bool IsStreaming() const;
    // False once the device has been unplugged or its system released.
    bool IsValid() const;
    void Invalidate();

private:
    void RequireValid(const char* operation) const;

    const CameraIdentity m_identity;
    mutable std::mutex m_mutex;
    bool m_valid = true;
    bool m_initialized = false;
    bool m_streaming = false;
};

}  // namespace Corvane::detail
