/*
 * Converts integers, floats and byte strings to text and back. The Format functions always give a
 * string, while the Parse functions trim their input and return false when the text as a whole
 * does not fit. ParseInteger recognises the notation from the text alone, so it reads what
 * FormatInteger writes without being told the representation. ParseFloat falls back on it for text
 * that strtod cannot finish.
 */
#include "genapi/ValueText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/Text.h"

namespace Corvane::GenApi::impl {

using Corvane::detail::Trimmed;

namespace {

bool ParseParts(const std::string& text, char separator, int base, size_t count, unsigned maxPart, uint64_t& out) {
    uint64_t value = 0;
    size_t parts = 0, start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Three characters are enough for 255 in decimal and keep strtoul far from overflowing;
        // maxPart then does the real limiting.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
                return false;
        const unsigned long p = std::strtoul(part.c_str(), nullptr, base);
        if (p > maxPart) return false;
        value = (value << 8) | p;
        ++parts;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts != count) return false;
    out = value;
    return true;
}

}  // namespace

std::string FormatInteger(int64_t value, ERepresentation representation) {
    char buf[64];
    switch (representation) {
        case HexNumber:
            // Printed as unsigned, so -1 appears as 0xFFFFFFFFFFFFFFFF, which ParseInteger turns
            // back into -1.
            std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
            return buf;
        case IPV4Address: {
            // Only the low 32 bits appear in the address; the MAC form below uses the low 48.
            const uint64_t v = static_cast<uint64_t>(value);
            std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned((v >> 24) & 255), unsigned((v >> 16) & 255),
                          unsigned((v >> 8) & 255), unsigned(v & 255));
            return buf;
        }
        case MACAddress: {
            const uint64_t v = static_cast<uint64_t>(value);
            std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned((v >> 40) & 255),
                          unsigned((v >> 32) & 255), unsigned((v >> 24) & 255), unsigned((v >> 16) & 255),
                          unsigned((v >> 8) & 255), unsigned(v & 255));
            return buf;
        }
        default: return std::to_string(value);
    }
}

bool ParseInteger(const std::string& input, int64_t& value) {
    const std::string text = Trimmed(input);
    if (text.empty()) return false;
    uint64_t parts = 0;
    if (text.find(':') != std::string::npos) {
        if (!ParseParts(text, ':', 16, 6, 255, parts)) return false;
        value = static_cast<int64_t>(parts);
        return true;
    }
    if (std::count(text.begin(), text.end(), '.') == 3) {
        if (!ParseParts(text, '.', 10, 4, 255, parts)) return false;
        value = static_cast<int64_t>(parts);
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    int base = 10;
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // strtoull would skip blanks and accept a second sign by itself, so the first character must
    // be a digit. This turns away "--5" and a lone "-".
    if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a new failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(text.c_str() + i, &end, base);
    if (!end || *end != '\0' || errno == ERANGE) return false;
    if (base == 10) {
        // Decimal text must fit int64_t, whose negative side reaches one further:
        // -9223372036854775808 passes, the same number without the sign does not. Hex skips this
        // check because it may spell out all 64 bits.
        const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
        if (magnitude > limit) return false;
    }
    // Negates in unsigned arithmetic, because the magnitude of the lowest int64_t has no positive
    // int64_t counterpart.
    value = negative ? static_cast<int64_t>(0ull - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

std::string FormatFloat(double value, EDisplayNotation notation, int64_t precision) {
    char buf[512];
    // Clamped before the cast, so a huge precision cannot be cut to a wrong int. A negative one
    // means 6, printf's own default. With at most 17 decimals, even the largest double in fixed
    // notation, with 309 digits before the point, fits the buffer.
    const int p = static_cast<int>(precision < 0 ? 6 : (precision > 17 ? 17 : precision));
    switch (notation) {
        case fnFixed: std::snprintf(buf, sizeof buf, "%.*f", p, value); break;
        case fnScientific: std::snprintf(buf, sizeof buf, "%.*e", p, value); break;
        default: std::snprintf(buf, sizeof buf, "%.*g", p == 0 ? 1 : p, value); break;
    }
    return buf;
}

bool ParseFloat(const std::string& input, double& value) {
    const std::string text = Trimmed(input);
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0') {
        int64_t i = 0;
        if (!ParseInteger(text, i)) return false;
        value = static_cast<double>(i);
        return true;
    }
    value = v;
    return true;
}

std::string FormatBytes(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first, so 0x3C becomes "3c".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool ParseBytes(const std::string& input, std::vector<uint8_t>& bytes) {
    std::string text = Trimmed(input);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = text.substr(2);
    // Two digits make one byte, so an odd count is refused while bytes is still untouched. A bad
    // digit found later leaves it partly filled, so use it only after true. Empty text or a bare
    // "0x" succeeds with no bytes.
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        bytes.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    }
    return true;
}

}  // namespace Corvane::GenApi::impl
