// Text forms of the GenApi enumerations: the spelling the GenICam XML schema uses.
#include "Corvane/GenApi/EnumClasses.h"

#include <cstring>

namespace Corvane::GenApi {

namespace {

// One row of a conversion table. The text pointers refer to string literals, which live as long as
// the program, so rows own nothing and need no cleanup.
template <class E>
struct EnumText {
    E value;
    const char* text;
};

// Parses by a linear search. Taking the table as an array reference lets the compiler deduce N, so
// a row can be added without updating a count. The comparison is exact, with no trimming or case
// folding: "RW" matches, "rw" does not.
template <class E, size_t N>
bool FromText(const EnumText<E> (&table)[N], const GenICam::gcstring& text, E* pValue) {
    // A null target is reported as a failed parse, even if the text is valid.
    if (!pValue) return false;
    for (const auto& entry : table)
        if (std::strcmp(entry.text, text.c_str()) == 0) {
            *pValue = entry.value;
            return true;
        }
    // No match leaves *pValue unchanged, so callers must check the result before using it.
    return false;
}

// The reverse search; a value without a row gives "_Undefined" instead of an error. In most tables
// that is no row's text, so FromText() does not accept it back.
template <class E, size_t N>
GenICam::gcstring ToText(const EnumText<E> (&table)[N], E value) {
    for (const auto& entry : table)
        if (entry.value == value) return entry.text;
    return "_Undefined";
}

// In this table and those below, the texts are what callers parse and print, so altering one
// changes both directions. The undefined value has its own row and therefore survives a round
// trip.
const EnumText<ESign> kESign[] = {{Signed, "Signed"}, {Unsigned, "Unsigned"}, {_UndefinedSign, "_UndefinedSign"}};
const EnumText<EEndianess> kEEndianess[] = {{BigEndian, "BigEndian"}, {LittleEndian, "LittleEndian"}, {_UndefinedEndian, "_UndefinedEndian"}};
// Capitals matter here: "IPV4Address" is recognised, while "IPv4Address" is not.
const EnumText<ERepresentation> kERepresentation[] = {{Linear, "Linear"}, {Logarithmic, "Logarithmic"}, {Boolean, "Boolean"}, {PureNumber, "PureNumber"}, {HexNumber, "HexNumber"}, {IPV4Address, "IPV4Address"}, {MACAddress, "MACAddress"}, {_UndefinedRepresentation, "_UndefinedRepresentation"}};
const EnumText<EVisibility> kEVisibility[] = {{Beginner, "Beginner"}, {Expert, "Expert"}, {Guru, "Guru"}, {Invisible, "Invisible"}, {_UndefinedVisibility, "_UndefinedVisibility"}};
// The undefined and cycle-detection states have rows too, so they print under their own names and
// not as the general fallback.
const EnumText<EAccessMode> kEAccessMode[] = {{NI, "NI"}, {NA, "NA"}, {WO, "WO"}, {RO, "RO"}, {RW, "RW"}, {_UndefinedAccesMode, "_UndefinedAccesMode"}, {_CycleDetectAccesMode, "_CycleDetectAccesMode"}};
const EnumText<ECachingMode> kECachingMode[] = {{NoCache, "NoCache"}, {WriteThrough, "WriteThrough"}, {WriteAround, "WriteAround"}, {_UndefinedCachingMode, "_UndefinedCachingMode"}};
const EnumText<ENameSpace> kENameSpace[] = {{Custom, "Custom"}, {Standard, "Standard"}, {_UndefinedNameSpace, "_UndefinedNameSpace"}};
const EnumText<EYesNo> kEYesNo[] = {{Yes, "Yes"}, {No, "No"}, {_UndefinedYesNo, "_UndefinedYesNo"}};
// The enumerator has a leading underscore but its text does not: _None prints as "None", and
// "_None" does not parse.
const EnumText<EStandardNameSpace> kEStandardNameSpace[] = {{_None, "None"}, {GEV, "GEV"}, {IIDC, "IIDC"}, {CL, "CL"}, {USB, "USB"}, {_UndefinedStandardNameSpace, "_UndefinedStandardNameSpace"}};
const EnumText<ESlope> kESlope[] = {{Increasing, "Increasing"}, {Decreasing, "Decreasing"}, {Varying, "Varying"}, {Automatic, "Automatic"}, {_UndefinedESlope, "_UndefinedESlope"}};
// The fn prefix exists only in the enumerators, keeping fnAutomatic apart from the Automatic of
// ESlope in the same namespace. Both print as "Automatic", which is harmless since each type
// searches its own table.
const EnumText<EDisplayNotation> kEDisplayNotation[] = {{fnAutomatic, "Automatic"}, {fnFixed, "Fixed"}, {fnScientific, "Scientific"}, {_UndefinedEDisplayNotation, "_UndefinedEDisplayNotation"}};
// There is no row for an undefined direction, so any value besides these prints as "_Undefined",
// which does not parse back.
const EnumText<EInputDirection> kEInputDirection[] = {{idFrom, "From"}, {idTo, "To"}, {idNone, "None"}};
// The undefined row has the same text as the fallback of ToText(). An unlisted version therefore
// prints like _Undefined and parses back as _Undefined.
const EnumText<EGenApiSchemaVersion> kEGenApiSchemaVersion[] = {{v1_0, "v1_0"}, {v1_1, "v1_1"}, {_Undefined, "_Undefined"}};

}  // namespace

// The classes below repeat this pattern: one parser and two printers sharing a single table. A new
// enumerator thus needs just a table row to work in all three.
bool ESignClass::FromString(const GenICam::gcstring& ValueStr, ESign* pValue) { return FromText(kESign, ValueStr, pValue); }
void ESignClass::ToString(GenICam::gcstring& ValueStr, ESign* pValue) {
    // A null pointer leaves ValueStr as it was, so an earlier text in it stays.
    if (pValue) ValueStr = ToText(kESign, *pValue);
}
GenICam::gcstring ESignClass::ToString(ESign Value) { return ToText(kESign, Value); }

bool EEndianessClass::FromString(const GenICam::gcstring& ValueStr, EEndianess* pValue) { return FromText(kEEndianess, ValueStr, pValue); }
void EEndianessClass::ToString(GenICam::gcstring& ValueStr, EEndianess* pValue) {
    if (pValue) ValueStr = ToText(kEEndianess, *pValue);
}
GenICam::gcstring EEndianessClass::ToString(EEndianess Value) { return ToText(kEEndianess, Value); }

// On success the enumerator is stored through pValue: "HexNumber" stores HexNumber and returns
// true.
bool ERepresentationClass::FromString(const GenICam::gcstring& ValueStr, ERepresentation* pValue) { return FromText(kERepresentation, ValueStr, pValue); }
void ERepresentationClass::ToString(GenICam::gcstring& ValueStr, ERepresentation* pValue) {
    if (pValue) ValueStr = ToText(kERepresentation, *pValue);
}
GenICam::gcstring ERepresentationClass::ToString(ERepresentation Value) { return ToText(kERepresentation, Value); }

bool EVisibilityClass::FromString(const GenICam::gcstring& ValueStr, EVisibility* pValue) { return FromText(kEVisibility, ValueStr, pValue); }
void EVisibilityClass::ToString(GenICam::gcstring& ValueStr, EVisibility* pValue) {
    if (pValue) ValueStr = ToText(kEVisibility, *pValue);
}
GenICam::gcstring EVisibilityClass::ToString(EVisibility Value) { return ToText(kEVisibility, Value); }

// Accepts the short codes such as "RO", not spelled-out forms such as "ReadOnly".
bool EAccessModeClass::FromString(const GenICam::gcstring& ValueStr, EAccessMode* pValue) { return FromText(kEAccessMode, ValueStr, pValue); }
void EAccessModeClass::ToString(GenICam::gcstring& ValueStr, EAccessMode* pValue) {
    if (pValue) ValueStr = ToText(kEAccessMode, *pValue);
}
GenICam::gcstring EAccessModeClass::ToString(EAccessMode Value) { return ToText(kEAccessMode, Value); }

bool ECachingModeClass::FromString(const GenICam::gcstring& ValueStr, ECachingMode* pValue) { return FromText(kECachingMode, ValueStr, pValue); }
void ECachingModeClass::ToString(GenICam::gcstring& ValueStr, ECachingMode* pValue) {
    if (pValue) ValueStr = ToText(kECachingMode, *pValue);
}
GenICam::gcstring ECachingModeClass::ToString(ECachingMode Value) { return ToText(kECachingMode, Value); }

bool ENameSpaceClass::FromString(const GenICam::gcstring& ValueStr, ENameSpace* pValue) { return FromText(kENameSpace, ValueStr, pValue); }
void ENameSpaceClass::ToString(GenICam::gcstring& ValueStr, ENameSpace* pValue) {
    if (pValue) ValueStr = ToText(kENameSpace, *pValue);
}
GenICam::gcstring ENameSpaceClass::ToString(ENameSpace Value) { return ToText(kENameSpace, Value); }

// Only the schema's words count: "Yes" parses, while "true" and "1" return false.
bool EYesNoClass::FromString(const GenICam::gcstring& ValueStr, EYesNo* pValue) { return FromText(kEYesNo, ValueStr, pValue); }
void EYesNoClass::ToString(GenICam::gcstring& ValueStr, EYesNo* pValue) {
    if (pValue) ValueStr = ToText(kEYesNo, *pValue);
}
GenICam::gcstring EYesNoClass::ToString(EYesNo Value) { return ToText(kEYesNo, Value); }

// "None" is a valid name here and yields _None with a result of true, so it differs from a failed
// parse.
bool EStandardNameSpaceClass::FromString(const GenICam::gcstring& ValueStr, EStandardNameSpace* pValue) { return FromText(kEStandardNameSpace, ValueStr, pValue); }
void EStandardNameSpaceClass::ToString(GenICam::gcstring& ValueStr, EStandardNameSpace* pValue) {
    if (pValue) ValueStr = ToText(kEStandardNameSpace, *pValue);
}
GenICam::gcstring EStandardNameSpaceClass::ToString(EStandardNameSpace Value) { return ToText(kEStandardNameSpace, Value); }

bool ESlopeClass::FromString(const GenICam::gcstring& ValueStr, ESlope* pValue) { return FromText(kESlope, ValueStr, pValue); }
void ESlopeClass::ToString(GenICam::gcstring& ValueStr, ESlope* pValue) {
    if (pValue) ValueStr = ToText(kESlope, *pValue);
}
GenICam::gcstring ESlopeClass::ToString(ESlope Value) { return ToText(kESlope, Value); }

// Expects the text without the prefix: "Fixed" yields fnFixed, while "fnFixed" fails.
bool EDisplayNotationClass::FromString(const GenICam::gcstring& ValueStr, EDisplayNotation* pValue) { return FromText(kEDisplayNotation, ValueStr, pValue); }
void EDisplayNotationClass::ToString(GenICam::gcstring& ValueStr, EDisplayNotation* pValue) {
    if (pValue) ValueStr = ToText(kEDisplayNotation, *pValue);
}
GenICam::gcstring EDisplayNotationClass::ToString(EDisplayNotation Value) { return ToText(kEDisplayNotation, Value); }

bool EInputDirectionClass::FromString(const GenICam::gcstring& ValueStr, EInputDirection* pValue) { return FromText(kEInputDirection, ValueStr, pValue); }
void EInputDirectionClass::ToString(GenICam::gcstring& ValueStr, EInputDirection* pValue) {
    if (pValue) ValueStr = ToText(kEInputDirection, *pValue);
}
GenICam::gcstring EInputDirectionClass::ToString(EInputDirection Value) { return ToText(kEInputDirection, Value); }

// The underscore form is required: "v1_1" parses, "1.1" does not.
bool EGenApiSchemaVersionClass::FromString(const GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue) { return FromText(kEGenApiSchemaVersion, ValueStr, pValue); }
void EGenApiSchemaVersionClass::ToString(GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue) {
    if (pValue) ValueStr = ToText(kEGenApiSchemaVersion, *pValue);
}
GenICam::gcstring EGenApiSchemaVersionClass::ToString(EGenApiSchemaVersion Value) { return ToText(kEGenApiSchemaVersion, Value); }

}  // namespace Corvane::GenApi
