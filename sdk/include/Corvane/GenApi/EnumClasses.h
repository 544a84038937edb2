// Text forms of the GenApi enumerations, as the XML descriptions and the feature bags spell them.
#pragma once

#include "Corvane/GenApi/GenApiDefs.h"

namespace Corvane {
namespace GenApi {

class CORVANE_API ESignClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, ESign* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, ESign* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(ESign Value);
};

class CORVANE_API EEndianessClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EEndianess* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EEndianess* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EEndianess Value);
};

class CORVANE_API ERepresentationClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, ERepresentation* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, ERepresentation* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(ERepresentation Value);
};

class CORVANE_API EVisibilityClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EVisibility* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EVisibility* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EVisibility Value);
};

class CORVANE_API EAccessModeClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EAccessMode* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EAccessMode* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EAccessMode Value);
};

class CORVANE_API ECachingModeClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, ECachingMode* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, ECachingMode* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(ECachingMode Value);
};

class CORVANE_API ENameSpaceClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, ENameSpace* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, ENameSpace* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(ENameSpace Value);
};

class CORVANE_API EYesNoClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EYesNo* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EYesNo* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EYesNo Value);
};

class CORVANE_API EStandardNameSpaceClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EStandardNameSpace* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EStandardNameSpace* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EStandardNameSpace Value);
};

class CORVANE_API ESlopeClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, ESlope* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, ESlope* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(ESlope Value);
};

class CORVANE_API EDisplayNotationClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EDisplayNotation* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EDisplayNotation* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EDisplayNotation Value);
};

class CORVANE_API EInputDirectionClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EInputDirection* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EInputDirection* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EInputDirection Value);
};

class CORVANE_API EGenApiSchemaVersionClass {
public:
    // Converts a text to a value; false (and *pValue unchanged) when the text names none.
    static bool FromString(const Corvane::GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue);
    // Writes the text of *pValue into ValueStr.
    static void ToString(Corvane::GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue);
    // The text of a value.
    // @param Value  the value
    // @return its text, "_Undefined" for a value outside the enumeration
    static Corvane::GenICam::gcstring ToString(EGenApiSchemaVersion Value);
};

}  // namespace GenApi
}  // namespace Corvane
