// The one error type that every SDK call throws.
#pragma once

#include <exception>
#include <string>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

class CORVANE_API Exception : public virtual std::exception {
public:
    Exception() noexcept;
    Exception(int line, const char* fileName, const char* funcName, const char* message, Error errorCode);
    Exception(int line, const char* fileName, const char* funcName, const char* buildDate,
              const char* buildTime, const char* message, Error errorCode);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() noexcept override;

    // "Corvane: <message> [<code>]", the text a user sees first.
    const char* what() const noexcept override;
    // The message alone.
    const char* GetErrorMessage() const noexcept;
    // what() plus where and when the error was raised.
    const char* GetFullErrorMessage() const noexcept;
    Error GetError() const noexcept;

private:
    void Compose();

    Error m_error = CORVANE_ERR_SUCCESS;
    int m_line = 0;
    std::string m_file, m_function, m_buildDate, m_buildTime, m_message;
    std::string m_what, m_fullMessage;
};

}  // namespace Corvane
