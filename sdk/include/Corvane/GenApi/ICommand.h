// Command features.
#pragma once

#include "Corvane/GenApi/IValue.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API ICommand : virtual public IValue {
    // Runs the command on the device (writes its command value). The device may still be busy with it
    // when this returns; IsDone() tells when it has finished.
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_ACCESS when the node is not writable (NI, NA or RO; for example a locked
    //     setting while streaming).
    virtual void Execute(bool Verify = true) = 0;
    // Same as Execute().
    virtual void operator()() = 0;
    // Whether the device has finished the last execution.
    // @param Verify  True to check the access mode first.
    virtual bool IsDone(bool Verify = true) = 0;

protected:
    // Owned by the node map.
    virtual ~ICommand() {}
};

}  // namespace GenApi
}  // namespace Corvane
