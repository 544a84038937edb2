/*
 * Carries one failure: its code, where it was raised and the finished texts. The constructors copy
 * their strings and Compose builds both messages at once, so the noexcept getters only return
 * pointers into the object, good until it is destroyed or assigned to.
 */
#include "Corvane/Exception.h"

#include <sstream>

namespace Corvane {

Exception::Exception() noexcept = default;

// The date and time expand here, so they are this source file's build; the longer constructor
// takes the caller's.
Exception::Exception(int line, const char* fileName, const char* funcName, const char* message, Error errorCode)
    : Exception(line, fileName, funcName, __DATE__, __TIME__, message, errorCode) {}

// Null texts become empty, as a std::string must not be built from null.
Exception::Exception(int line, const char* fileName, const char* funcName, const char* buildDate,
                     const char* buildTime, const char* message, Error errorCode)
    : m_error(errorCode),
      m_line(line),
      m_file(fileName ? fileName : ""),
      m_function(funcName ? funcName : ""),
      m_buildDate(buildDate ? buildDate : ""),
      m_buildTime(buildTime ? buildTime : ""),
      m_message(message ? message : "") {
    Compose();
}

Exception::Exception(const Exception& other) = default;
Exception& Exception::operator=(const Exception& other) = default;
Exception::~Exception() noexcept = default;

// "No lens" with code 7 gives "Corvane: No lens [7]".
void Exception::Compose() {
    std::ostringstream what;
    what << "Corvane: " << m_message << " [" << static_cast<int>(m_error) << "]";
    m_what = what.str();
    std::ostringstream full;
    full << m_what << " (" << m_file << ", line " << m_line << ", " << m_function;
    if (!m_buildDate.empty()) full << ", built " << m_buildDate << " " << m_buildTime;
    full << ")";
    m_fullMessage = full.str();
}

const char* Exception::what() const noexcept { return m_what.c_str(); }
const char* Exception::GetErrorMessage() const noexcept { return m_message.c_str(); }
const char* Exception::GetFullErrorMessage() const noexcept { return m_fullMessage.c_str(); }
Error Exception::GetError() const noexcept { return m_error; }

}  // namespace Corvane
