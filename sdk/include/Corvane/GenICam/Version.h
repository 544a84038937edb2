// A three-part version number (device description, schema, GenApi).
#pragma once

#include <cstdint>

namespace Corvane {
namespace GenICam {

struct Version_t {
    uint16_t Major;
    uint16_t Minor;
    uint16_t SubMinor;
    Version_t() : Major(0), Minor(0), SubMinor(0) {}
};

}  // namespace GenICam
}  // namespace Corvane
