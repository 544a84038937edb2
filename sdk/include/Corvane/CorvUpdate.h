// libCorvUpdate: the firmware updater. Plain functions, no classes.
//
// Every update function returns 0 on success, and otherwise a non-zero code with the reason
// in GetErrorMessage(): 1 the update was refused or failed (the camera keeps its firmware),
// 2 the arguments are wrong, 3 no display for the graphical front end.
#pragma once

#include <string>
#include <vector>

#include "Corvane/Export.h"

namespace CorvUpdate {

// A line of text for the user. The result is ignored.
typedef int (*UpdatorMessageCallback)(const char* message);
// Progress: what is being done, overall percentage (0-100, never decreasing within one run),
// steps done, steps in total. A non-zero result cancels the update before the camera switches
// to the new firmware.
typedef int (*UpdatorProgressCallback)(const char* stage, unsigned int percent, int done, int total);

// Console front end: argv[0] is the program name; see usage text (-h).
CORVANE_API int UpdateFirmwareConsole(int argc, char** argv);
// Graphical front end: the same options in one string; refuses without a display.
CORVANE_API int UpdateFirmwareGUI(std::string args);
// The options of the console front end, without the program name.
CORVANE_API int UpdateFirmware(std::vector<std::string> args);

// Callbacks are called on the thread that runs the update; 0 removes one.
CORVANE_API void SetMessageCallback(UpdatorMessageCallback messageCallbackFunction);
// Sets the function that receives progress (called on the thread that runs the update; 0 removes
// it). A non-zero result from it cancels the update before the camera switches firmware.
// @param progressCallbackFunction  The function, or 0.
CORVANE_API void SetProgressCallback(UpdatorProgressCallback progressCallbackFunction);

// The reason the last update on this thread failed: "" after a success, null before any.
CORVANE_API const char* GetErrorMessage();

}  // namespace CorvUpdate
