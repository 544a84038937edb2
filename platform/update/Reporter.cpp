/*
 * Carries messages, progress and errors from an update run to its caller. The two callbacks are
 * shared by the whole process, while the error text belongs to the thread that runs the update.
 * ProgressMeter turns counted steps into percentages and passes the caller's wish to cancel back
 * to the code doing the work.
 */
#include "Reporter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace CorvUpdate::detail {

namespace {
std::atomic<UpdatorMessageCallback> g_message{nullptr};
std::atomic<UpdatorProgressCallback> g_progress{nullptr};
// Per thread, so that a concurrent run never changes the text another thread reads.
thread_local std::optional<std::string> t_lastError;
}  // namespace

void InstallMessageCallback(UpdatorMessageCallback callback) { g_message = callback; }
void InstallProgressCallback(UpdatorProgressCallback callback) { g_progress = callback; }

void Message(const std::string& text) {
    // Loaded once into a local, so a concurrent change to null cannot fall between test and call.
    if (UpdatorMessageCallback callback = g_message.load()) callback(text.c_str());
}

bool Progress(const std::string& stage, unsigned int percent, int done, int total) {
    if (UpdatorProgressCallback callback = g_progress.load()) return callback(stage.c_str(), percent, done, total) == 0;
    return true;
}

void BeginRun() { t_lastError = std::string(); }

int Fail(ExitCode code, const std::string& text) {
    // Stored before the callback runs, so a callback that asks for the last error gets this one.
    t_lastError = text;
    Message("Error: " + text);
    return code;
}

// Null until this thread has begun a run, "" while no error is recorded. The pointer holds until
// the thread's next BeginRun or Fail.
const char* LastError() { return t_lastError ? t_lastError->c_str() : nullptr; }

bool ProgressMeter::Step(const std::string& stage) {
    m_done = std::min(m_done + 1, m_total);
    // 100 % is kept for the end of the whole run.
    const unsigned int percent = std::min(99u, static_cast<unsigned int>(int64_t{m_done} * 100 / m_total));
    m_lastPercent = std::max(m_lastPercent, percent);
    return Progress(stage, m_lastPercent, m_done, m_total);
}

void ProgressMeter::Finish(const std::string& stage) {
    m_done = m_total;
    m_lastPercent = 100;
    Progress(stage, 100, m_done, m_total);
}

}  // namespace CorvUpdate::detail
