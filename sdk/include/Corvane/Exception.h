// The one error type that every SDK call throws.
#pragma once

#include <exception>
#include <string>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

class CORVANE_API Exception : public virtual std::exception {
public:
    // An exception with no error (CORVANE_ERR_SUCCESS).
    Exception() noexcept;
    // An error raised at the given place, with the library's build date and time.
    // @param line  Source line.
    // @param fileName  Source file.
    // @param funcName  Function that raised it.
    // @param message  What went wrong and, where possible, what to do.
    // @param errorCode  The SDK error code.
    Exception(int line, const char* fileName, const char* funcName, const char* message, Error errorCode);
    // The same with an explicit build date and time.
    Exception(int line, const char* fileName, const char* funcName, const char* buildDate,
              const char* buildTime, const char* message, Error errorCode);
    // A copy.
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() noexcept override;

    // "Corvane: <message> [<code>]", the text a user sees first (the str() of CorvaneException).
    const char* what() const noexcept override;
    // The message alone (CorvaneException.message).
    const char* GetErrorMessage() const noexcept;
    // what() plus where and when the error was raised (CorvaneException.fullmessage).
    const char* GetFullErrorMessage() const noexcept;
    // The error code, one of the CORVANE_ERR_ and GENICAM_ERR_ constants (CorvaneException.errorcode).
    Error GetError() const noexcept;

private:
    void Compose();

    Error m_error = CORVANE_ERR_SUCCESS;
    int m_line = 0;
    std::string m_file, m_function, m_buildDate, m_buildTime, m_message;
    std::string m_what, m_fullMessage;
};

}  // namespace Corvane
