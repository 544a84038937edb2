#pragma once

namespace Corvane {

// The version of the SDK library (major.minor.type.build).
struct LibraryVersion {
    // Major version: changes break compatibility.
    unsigned int major = 0;
    // Minor version: additions.
    unsigned int minor = 0;
    // Release type.
    unsigned int type = 0;
    // Build number.
    unsigned int build = 0;
};

}  // namespace Corvane
