/*
 * Turns colour correction settings into a 3 x 3 matrix that multiplies a red, green, blue column.
 * MatrixOf checks every enumerated setting, then lets a non-empty custom text decide through
 * ParseCustomMatrix; otherwise it builds the matrix from the gain and cross-talk tables. Those
 * tables are indexed by enumeration values, so the checks must come first and the table rows must
 * stay in enumerator order.
 */
#include "images/utilities/ColorCorrectionMatrix.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "core/Throw.h"

namespace Corvane {

// Without custom text these defaults take the cross-talk path of MatrixOf, not the purely diagonal
// one.
CCMSettings::CCMSettings()
    : ColorTemperature(GENERAL), Type(ADVANCED), Sensor(IMX250), ColorSpace(sRGB), Application(CCM_APPLICATION_GENERIC) {}

namespace detail::utilities {

namespace {

constexpr size_t kMaxCustomText = 1024;
constexpr double kMaxCoefficient = 16.0;

// White balance of each colour temperature: red and blue gains.
constexpr double kWhiteBalance[7][2] = {{0.55, 2.10}, {0.62, 1.85}, {0.78, 1.42}, {0.92, 1.12},
                                        {1.05, 0.93}, {1.15, 0.82}, {1.0, 1.0}};
// Cross-talk correction of each application; rows sum to 1.
constexpr Matrix3 kCrossTalk[2] = {
    Matrix3{1.60, -0.40, -0.20, -0.30, 1.50, -0.20, -0.10, -0.50, 1.60},
    Matrix3{1.30, -0.20, -0.10, -0.15, 1.25, -0.10, -0.05, -0.25, 1.30}};

// The cast matters: isspace is undefined for negative char values, which bytes above 127 can be.
bool IsSeparator(char c) { return c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

// Separators are skipped in runs, so "1,,0" holds two numbers and no empty field. "1 0 0; 0 1 0; 0
// 0 1" is the identity.
Matrix3 ParseCustomMatrix(std::string_view text) {
    if (text.size() > kMaxCustomText)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The custom colour matrix text is longer than " << kMaxCustomText
                                                                                                   << " characters");
    Matrix3 m{};
    size_t count = 0, i = 0;
    while (true) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        if (i == text.size()) break;
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view token = text.substr(i, end - i);
        double value = 0;
        const char* first = token.data();
        if (!token.empty() && token.front() == '+') ++first;  // from_chars takes no plus sign
        const auto [ptr, ec] = std::from_chars(first, token.data() + token.size(), value, std::chars_format::general);
        // The whole token must be consumed, which rejects "1.5x"; the letter search rejects
        // spelled-out infinities and NaNs, which from_chars would accept.
        const bool number = ec == std::errc() && ptr == token.data() + token.size() && first != ptr &&
                            std::isfinite(value) && token.find_first_of("iInN") == std::string_view::npos;
        if (!number)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The custom colour matrix holds '" << std::string(token)
                                                                                          << "', which is no decimal number");
        if (std::fabs(value) > kMaxCoefficient)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The custom colour matrix coefficient " << value
                                                                                               << " exceeds 16 in magnitude");
        // Tested before the store, so a tenth number raises instead of writing past the array.
        if (count == 9)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The custom colour matrix holds more than nine numbers");
        m[count++] = value;
        i = end;
    }
    if (count != 9)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The custom colour matrix holds " << count
                                                                                     << " numbers; it needs nine, row by row");
    return m;
}

// All settings must be valid even when custom text then overrides them.
Matrix3 MatrixOf(const CCMSettings& s) {
    if (s.ColorTemperature < TUNGSTEN_2800K || s.ColorTemperature > GENERAL)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Colour temperature " << int(s.ColorTemperature) << " does not exist");
    if (s.Type != LINEAR && s.Type != ADVANCED)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Colour correction type " << int(s.Type) << " does not exist");
    if (s.Sensor != IMX250) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Sensor " << int(s.Sensor) << " does not exist");
    if (s.ColorSpace != OFF && s.ColorSpace != sRGB)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Colour space " << int(s.ColorSpace) << " does not exist");
    if (s.Application != CCM_APPLICATION_GENERIC && s.Application != CCM_APPLICATION_MICROSCOPY)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Application " << int(s.Application) << " does not exist");
    if (!s.CustomCCMCode.empty()) return ParseCustomMatrix(s.CustomCCMCode);
    const double* gains = kWhiteBalance[s.ColorTemperature];
    // Green is the reference with gain 1; the table holds just red and blue.
    const double w[3] = {gains[0], 1.0, gains[1]};
    // White balance alone, on the diagonal; Application is checked but has no influence here.
    if (s.Type == LINEAR) return Matrix3{w[0], 0, 0, 0, w[1], 0, 0, 0, w[2]};
    Matrix3 m = kCrossTalk[s.Application];
    // Scaling columns applies the white balance to the input before the cross-talk correction.
    // With gains 0.55 and 2.10, the row 1.60, -0.40, -0.20 becomes 0.88, -0.40, -0.42. Scaling
    // rows would apply the two steps in the opposite order.
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column) m[row * 3 + column] *= w[column];
    return m;
}

}  // namespace detail::utilities

}  // namespace Corvane
