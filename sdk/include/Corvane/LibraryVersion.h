#pragma once

namespace Corvane {

// The version of the SDK library (major.minor.type.build).
struct LibraryVersion {
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned int type = 0;
    unsigned int build = 0;
};

}  // namespace Corvane
