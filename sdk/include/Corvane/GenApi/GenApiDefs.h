// Basic GenApi definitions shared by the node interfaces: callback handles, callback kinds and
// the opaque handles of the concrete node, node map and feature bag classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/GenApi/Types.h"
#include "Corvane/GenICam/gcstring.h"

namespace Corvane {
namespace GenApi {

// Identifies one callback registration; returned by INode::RegisterCallback and taken by
// INode::DeregisterCallback and Deregister().
typedef int64_t CallbackHandleType;

// When a registered callback is called: inside the node map's lock (1) or after it (2).
enum ECallbackType { cbPostInsideLock = 1, cbPostOutsideLock = 2 };

// Opaque handles of the concrete classes' implementations.
typedef void* NodeHandle;
typedef void* NodeMapHandle;
typedef void* FeatureBagHandle;

// The SDK's string list, used where GenApi fills a list of texts.
typedef Corvane::GenICam::gcstring_vector StringList_t;

struct INode;
struct IValue;
struct INodeMap;
class CNodeCallback;

}  // namespace GenApi
}  // namespace Corvane
