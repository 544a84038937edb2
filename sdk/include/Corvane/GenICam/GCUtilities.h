// GenICam utility functions: environment variables, URL encoding, the GenICam folders,
// tokenising and file listing.
#pragma once

#include <cstddef>

#include "Corvane/GenICam/gcstring.h"

namespace Corvane {
namespace GenICam {

// Whether the environment variable is set.
// @param VariableName  Its name.
CORVANE_API bool DoesEnvironmentVariableExist(const gcstring& VariableName);
// The value of a variable; throws GENICAM_ERR_INVALID_ARGUMENT when it is not set.
CORVANE_API gcstring GetValueOfEnvironmentVariable(const gcstring& VariableName);
// False (and VariableContent unchanged) when the variable is not set.
CORVANE_API bool GetValueOfEnvironmentVariable(const gcstring& VariableName, gcstring& VariableContent);
// Replaces every $(NAME) by the value of the environment variable NAME (empty when unset);
// with ReplaceBlankBy20 every blank of the result becomes "%20".
CORVANE_API void ReplaceEnvironmentVariables(gcstring& Buffer, bool ReplaceBlankBy20 = false);

// Percent-encoding of every byte except letters, digits and "-_.~".
CORVANE_API gcstring UrlEncode(const gcstring& Input);
// Undoes UrlEncode(): every %XX becomes its byte.
CORVANE_API gcstring UrlDecode(const gcstring& Input);

// The folders and configuration file GenICam uses; from GENICAM_CACHE, GENICAM_LOG_CONFIG and
// GENICAM_CLPROTOCOL unless set by the setters. This one: the cache folder.
CORVANE_API gcstring GetGenICamCacheFolder();
// The logging configuration file.
CORVANE_API gcstring GetGenICamLogConfig();
// The folder of Camera Link protocol drivers.
CORVANE_API gcstring GetGenICamCLProtocolFolder();
// Sets the cache folder for this process.
// @param path  The folder.
CORVANE_API void SetGenICamCacheFolder(const gcstring& path);
// Sets the logging configuration file for this process.
// @param path  The file.
CORVANE_API void SetGenICamLogConfig(const gcstring& path);
// Sets the Camera Link protocol folder for this process.
// @param path  The folder.
CORVANE_API void SetGenICamCLProtocolFolder(const gcstring& path);

// Splits str at any of the delimiter characters, dropping empty tokens; returns the count.
CORVANE_API size_t Tokenize(const gcstring& str, gcstring_vector& tokens, const gcstring delimiters = " ");
// The names of the files (or folders) that match a shell pattern such as "/data/*.xml".
CORVANE_API void GetFiles(const gcstring& FileTemplate, gcstring_vector& ListOfFiles, const bool DirectoriesOnly = false);
// The path of the library or program that contains pFunction (this library for null).
CORVANE_API gcstring GetModulePathFromFunction(void* pFunction);
// Throws GENICAM_ERR_BAD_ALLOCATION.
CORVANE_API void ThrowBadAlloc();

}  // namespace GenICam
}  // namespace Corvane
