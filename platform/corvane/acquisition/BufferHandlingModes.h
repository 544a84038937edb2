// The stream's buffer-handling modes by name, from the catalog's transport-layer enumeration
// table (the one list of their entries).
#pragma once

#include <string_view>

#include "Corvane/TransportLayerDefs.h"

namespace Corvane::detail {

// The entry's symbolic name; "" for a value outside the enumeration.
std::string_view BufferHandlingModeName(StreamBufferHandlingModeEnum mode);
// The mode a symbolic name stands for; OldestFirst (the default) for a name it does not know.
StreamBufferHandlingModeEnum BufferHandlingModeNamed(std::string_view symbolic);

}  // namespace Corvane::detail
