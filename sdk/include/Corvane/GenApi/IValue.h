// Nodes that have a value which can be read and written as text.
#pragma once

#include "Corvane/GenApi/INode.h"

namespace Corvane {
namespace GenApi {

struct IValue : virtual public INode {
    virtual INode* GetNode() = 0;
    virtual Corvane::GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void FromString(const Corvane::GenICam::gcstring& ValueStr, bool Verify = true) = 0;
    virtual bool IsValueCacheValid() const = 0;

protected:
    virtual ~IValue() {}
};

}  // namespace GenApi
}  // namespace Corvane
