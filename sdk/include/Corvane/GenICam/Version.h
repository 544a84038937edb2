// A three-part version number (device description, schema, GenApi).
#pragma once

#include <cstdint>

namespace Corvane {
namespace GenICam {

struct Version_t {
    // Major part.
    uint16_t Major;
    // Minor part.
    uint16_t Minor;
    // Sub-minor part.
    uint16_t SubMinor;
    // Version 0.0.0.
    Version_t() : Major(0), Minor(0), SubMinor(0) {}
};

}  // namespace GenICam
}  // namespace Corvane
