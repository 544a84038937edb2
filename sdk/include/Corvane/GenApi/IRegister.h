// Register features: raw bytes at an address of a port.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IRegister : virtual public IValue {
    // Writes bytes to the register.
    // @param pBuffer  The bytes.
    // @param Length  Number of bytes; at most GetLength().
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_OUT_OF_RANGE for a length beyond the register.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
    // Reads bytes from the register.
    // @param pBuffer  Receives the bytes.
    // @param Length  Number of bytes; at most GetLength().
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_OUT_OF_RANGE for a length beyond the register.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
    // Size of the register, in bytes.
    virtual int64_t GetLength() = 0;
    // Address of the register in its port.
    virtual int64_t GetAddress() = 0;

protected:
    // Owned by the node map.
    virtual ~IRegister() {}
};

}  // namespace GenApi
}  // namespace Corvane
