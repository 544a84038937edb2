// A formula from untrusted bytes, parsed and evaluated in integer and floating-point mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "genapi/Formula.h"

using namespace Corvane::GenApi::impl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Maps the three known names to slots 0 to 2, which lookup below must match; -1 answers for
    // any other name.
    const auto resolve = [](const std::string& name) -> int {
        if (name == "A") return 0;
        if (name == "B") return 1;
        if (name == "B.Max") return 2;
        return -1;
    };
    // The values mix an integer, a negative fraction and the largest 64-bit integer, so arithmetic
    // on B.Max starts at the edge of overflow.
    const auto lookup = [](int slot) {
        return slot == 0 ? FormulaValue::Int(7) : slot == 1 ? FormulaValue::Float(-2.5) : FormulaValue::Int(INT64_MAX);
    };
    for (bool integerMode : {true, false}) {
        // Caught inside the loop, so a formula refused in integer mode is still tried in
        // floating-point mode.
        try {
            const Formula formula = Formula::Parse(text, resolve, integerMode);
            (void)formula.Evaluate(lookup).AsInt();
        } catch (const FormulaError&) {
        }
    }
    return 0;
}
