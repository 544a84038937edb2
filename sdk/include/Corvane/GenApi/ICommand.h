// Command features.
#pragma once

#include "Corvane/GenApi/IValue.h"

namespace Corvane {
namespace GenApi {

struct ICommand : virtual public IValue {
    // Writes the command value to the command's register or value node.
    virtual void Execute(bool Verify = true) = 0;
    virtual void operator()() = 0;
    // True when the device has finished the last execution.
    virtual bool IsDone(bool Verify = true) = 0;

protected:
    virtual ~ICommand() {}
};

}  // namespace GenApi
}  // namespace Corvane
