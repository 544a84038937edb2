// A register space that a node map reads and writes: a device's memory, a chunk buffer.
#pragma once

#include "Corvane/GenApi/IBase.h"

namespace Corvane {
namespace GenApi {

struct IPort : virtual public IBase {
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;

protected:
    virtual ~IPort() {}
};

}  // namespace GenApi
}  // namespace Corvane
