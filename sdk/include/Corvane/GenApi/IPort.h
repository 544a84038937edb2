// A register space that a node map reads and writes: a device's memory, a chunk buffer.
#pragma once

#include "Corvane/GenApi/IBase.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IPort : virtual public IBase {
    // Reads bytes from the device's register space.
    // @param pBuffer  Receives Length bytes.
    // @param Address  Register address.
    // @param Length  Number of bytes.
    // @throws GENICAM_ERR_ACCESS or CORVANE_ERR_INVALID_ADDRESS when the range cannot be read.
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    // Writes bytes to the device's register space.
    // @param pBuffer  The Length bytes.
    // @param Address  Register address.
    // @param Length  Number of bytes.
    // @throws GENICAM_ERR_ACCESS or CORVANE_ERR_INVALID_ADDRESS when the range cannot be written.
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;

protected:
    // Owned by whoever connected it.
    virtual ~IPort() {}
};

}  // namespace GenApi
}  // namespace Corvane
