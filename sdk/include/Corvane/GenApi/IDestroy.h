// Objects that are disposed of by a call rather than by delete.
#pragma once

namespace Corvane {
namespace GenApi {

struct IDestroy {
    // Frees the object through the allocator that made it.
    virtual void Destroy() = 0;

protected:
    virtual ~IDestroy() {}
};

}  // namespace GenApi
}  // namespace Corvane
