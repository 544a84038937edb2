// Objects that are disposed of by a call rather than by delete.
#pragma once

namespace Corvane {
namespace GenApi {

struct IDestroy {
    virtual void Destroy() = 0;

protected:
    virtual ~IDestroy() {}
};

}  // namespace GenApi
}  // namespace Corvane
