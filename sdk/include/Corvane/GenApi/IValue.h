// Nodes that have a value which can be read and written as text.
#pragma once

#include "Corvane/GenApi/INode.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct CORVANE_API IValue : virtual public INode {
    // The node itself, as an INode.
    // @return Never null; owned by the node map.
    virtual INode* GetNode() = 0;
    // The value as text, in the form FromString() accepts (enumerations give the entry name).
    // @param Verify  True to check the value after reading it (range, access).
    // @param IgnoreCache  True to read from the device even when a cached value exists.
    // @throws GENICAM_ERR_ACCESS when the node is not readable (access mode NI, NA or WO; for a camera
    //     feature, also before Init() and after DeInit()).
    virtual Corvane::GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    // Sets the value from text: a number, "true"/"false" or an entry name.
    // @param ValueStr  The text.
    // @param Verify  True to check the access mode and the range before writing.
    // @throws GENICAM_ERR_INVALID_ARGUMENT for text that does not parse; GENICAM_ERR_OUT_OF_RANGE out
    //     of range;
    //     GENICAM_ERR_ACCESS when not writable.
    virtual void FromString(const Corvane::GenICam::gcstring& ValueStr, bool Verify = true) = 0;
    // Whether the next read can be answered from the node's cache.
    virtual bool IsValueCacheValid() const = 0;

protected:
    // Owned by the node map.
    virtual ~IValue() {}
};

}  // namespace GenApi
}  // namespace Corvane
