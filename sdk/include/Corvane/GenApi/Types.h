// Enumerations of the GenApi node model.
#pragma once

namespace Corvane {
namespace GenApi {

enum ESign { Signed, Unsigned, _UndefinedSign };

// NI is 0 and RW is 4, with the two markers at 5 and 6; inserting a mode earlier renumbers all
// that follow.
enum EAccessMode { NI, NA, WO, RO, RW, _UndefinedAccesMode, _CycleDetectAccesMode };

// Values rise with the level, so a test for at most Guru (2) accepts Beginner and Expert but
// rejects Invisible (3) and the undefined marker (99).
enum EVisibility { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3, _UndefinedVisibility = 99 };

enum ECachingMode { NoCache, WriteThrough, WriteAround, _UndefinedCachingMode };

enum ERepresentation {
    Linear,
    Logarithmic,
    Boolean,
    PureNumber,
    HexNumber,
    IPV4Address,
    MACAddress,
    _UndefinedRepresentation
};

enum EEndianess { BigEndian, LittleEndian, _UndefinedEndian };

enum ENameSpace { Custom, Standard, _UndefinedNameSpace };

enum EStandardNameSpace { _None, GEV, IIDC, CL, USB, _UndefinedStandardNameSpace };

// The undefined value is nonzero and so counts as true in a condition; compare with Yes
// explicitly.
enum EYesNo { Yes = 1, No = 0, _UndefinedYesNo = 2 };

enum ESlope { Increasing, Decreasing, Varying, Automatic, _UndefinedESlope };

// Bit flags selecting the checks made while a description is loaded.
enum EXMLValidation {
    xvLoad = 0x00000001L,
    xvCycles = 0x00000002L,
    xvSFNC = 0x00000004L,
    // Has no bits set, so a bitwise AND can't detect it; compare for equality.
    xvDefault = 0x00000000L,
    // Also covers the bit of _UndefinedEXMLValidation.
    xvAll = 0xffffffffL,
    _UndefinedEXMLValidation = 0x8000000L
};

enum EDisplayNotation { fnAutomatic, fnFixed, fnScientific, _UndefinedEDisplayNotation };

enum EInterfaceType {
    intfIValue,
    intfIBase,
    intfIInteger,
    intfIBoolean,
    intfICommand,
    intfIFloat,
    intfIString,
    intfIRegister,
    intfICategory,
    intfIEnumeration,
    intfIEnumEntry,
    intfIPort
};

enum ELinkType {
    ctParentNodes,
    ctReadingChildren,
    ctWritingChildren,
    ctInvalidatingChildren,
    ctDependingNodes,
    ctTerminalNodes
};

enum EIncMode { noIncrement, fixedIncrement, listIncrement };

// Zero means idFrom, not idNone (2).
enum EInputDirection { idFrom, idTo, idNone };

enum EGenApiSchemaVersion { v1_0 = 1, v1_1 = 2, _Undefined = -1 };

}  // namespace GenApi
}  // namespace Corvane
