// Objects that are disposed of by a call rather than by delete.
#pragma once
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IDestroy {
    // Frees the object through the allocator that made it.
    virtual void Destroy() = 0;

protected:
    virtual ~IDestroy() {}
};

}  // namespace GenApi
}  // namespace Corvane
