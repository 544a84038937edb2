// Register features: raw bytes at an address of a port.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct IRegister : virtual public IValue {
    // Writes Length bytes; Length must not exceed the register's length.
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
    // Reads Length bytes; Length must not exceed the register's length.
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t GetLength() = 0;
    virtual int64_t GetAddress() = 0;

protected:
    virtual ~IRegister() {}
};

}  // namespace GenApi
}  // namespace Corvane
