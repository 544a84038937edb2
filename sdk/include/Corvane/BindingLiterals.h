// What the Python binding's own errors report about their origin: the source names, the build
// date and time, and the fixed source lines. Programs written against the binding compare these
// values, so they stay exactly as the binding has always given them; each is named here once.
#pragma once

namespace Corvane {
namespace BindingLiterals {

// Source names.
inline constexpr char kWrapperSource[] = "Tervolo_wrap";
inline constexpr char kImageSource[] = "SWIG\\Image";
inline constexpr char kEventHandlerSource[] = "SWIG\\EventHandler";

// Build stamp.
inline constexpr char kBuildDate[] = "Jul  7 2022";
inline constexpr char kBuildTime[] = "09:11:27";

// Fixed lines, by the error that reports each.
inline constexpr int kLineCallbackDeregistered = 5454;  // NodeCallback::GetCallbackAddr with none left
inline constexpr int kLineStatisticsOutOfMemory = 5578;  // channel statistics: the histogram copy
inline constexpr int kLinePayloadOutOfMemory = 14;  // event payload copy
inline constexpr int kLineUnexpectedOutOfMemory = 16;  // a wrapper's call ran out of memory
inline constexpr int kLineUnexpectedStdException = 19;  // a wrapper's call threw a standard exception
inline constexpr int kLineUnexpectedUnknown = 24;  // a wrapper's call threw anything else
inline constexpr int kLineNotAnArray = 250;  // pixel data that is no NumPy array
inline constexpr int kLineNotNumeric = 251;  // pixel data that holds no numbers
inline constexpr int kLineFormatNotSupported = 171;  // GetNDArray of a pixel format it refuses
inline constexpr int kLinePackedNotSupported = 197;  // GetNDArray of a packed pixel format
inline constexpr int kLineArrayOutOfMemory = 228;  // GetNDArray's array
inline constexpr int kLineDataOutOfMemory = 67;  // GetData's array

}  // namespace BindingLiterals
}  // namespace Corvane
