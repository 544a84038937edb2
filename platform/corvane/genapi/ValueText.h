// Text forms of node values: integers by representation (decimal, hexadecimal, IPv4, MAC),
// floats by display notation and precision, raw bytes as hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/GenApi/Types.h"

namespace Corvane::GenApi::impl {

std::string FormatInteger(int64_t value, ERepresentation representation);
// Accepts decimal, 0x hexadecimal, a.b.c.d and xx:xx:xx:xx:xx:xx.
bool ParseInteger(const std::string& text, int64_t& value);
std::string FormatFloat(double value, EDisplayNotation notation, int64_t precision);
bool ParseFloat(const std::string& text, double& value);
std::string FormatBytes(const std::vector<uint8_t>& bytes);
bool ParseBytes(const std::string& text, std::vector<uint8_t>& bytes);

}  // namespace Corvane::GenApi::impl
