// The GenApi descriptions of the virtual devices, built into the library.
#pragma once

namespace Corvane::detail {

// "VirtualCamera", "TLSystem", "TLInterface", "TLDevice", "TLStream"; nullptr for other names.
const char* FindDeviceDescription(const char* name);

}  // namespace Corvane::detail
