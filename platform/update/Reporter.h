// What the updater tells its caller: messages and progress through the installed callbacks, and
// the last error text of the calling thread.
#pragma once

#include <string>

#include "Corvane/CorvUpdate.h"

namespace CorvUpdate::detail {

void InstallMessageCallback(UpdatorMessageCallback callback);
void InstallProgressCallback(UpdatorProgressCallback callback);

void Message(const std::string& text);
// Returns false when the caller asks to cancel.
bool Progress(const std::string& stage, unsigned int percent, int done, int total);

// Exit codes of an update run.
enum ExitCode : int { kSuccess = 0, kFailed = 1, kUsage = 2, kNoDisplay = 3 };

// A run starts with an empty error; a failure records its text, tells the message callback
// and returns its code.
void BeginRun();
int Fail(ExitCode code, const std::string& text);
const char* LastError();

// Progress over a whole run in steps; the percentage never goes down and reaches 100 only
// with Finish.
class ProgressMeter {
public:
    explicit ProgressMeter(int totalSteps) : m_total(totalSteps > 0 ? totalSteps : 1) {}
    // One step done; false when the caller cancels.
    bool Step(const std::string& stage);
    void Finish(const std::string& stage);

private:
    int m_total;
    int m_done = 0;
    unsigned int m_lastPercent = 0;
};

}  // namespace CorvUpdate::detail
