/*
 * Checks the logger under load, with a failing handler, and as the place where thrown errors are
 * recorded. Each test registers local handlers, sets the level it needs, logs or throws, then
 * calls Flush before it looks at what the handlers received. The logger is one instance for the
 * process, so each test also takes its handlers off again and puts the level back to
 * LOG_LEVEL_ERROR.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Corvane/LoggingEventHandler.h"
#include "core/Throw.h"
#include "logging/Logger.h"

using namespace Corvane;

namespace {
class SlowRecorder : public LoggingEventHandler {
public:
    void OnLogEvent(LoggingEventDataPtr record) override {
        // The logger reports lost records through an ordinary record, recognised here by the word
        // "dropped" in its text.
        if (std::string(record->GetLogMessage()).find("dropped") != std::string::npos) ++dropNotices;
        ++received;
        // The delay makes delivery slower than the logging loop, so records pile up until some are
        // dropped. Delivering all 30000 would take at least 0.6 seconds.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    std::atomic<int> received{0}, dropNotices{0};
};
}  // namespace

TEST(Logger, AFloodKeepsTheNewestRecordsReportsTheDropAndFlushReturns) {
    auto& logger = detail::Logger::Instance();
    SlowRecorder recorder;
    logger.Handlers().Add(recorder);
    logger.SetLevel(LOG_LEVEL_INFO);
    for (int i = 0; i < 30000; ++i) logger.Log(LOG_LEVEL_INFO, "Test", "record " + std::to_string(i));
    logger.Flush();  // must come back although records were dropped
    // The recorder lives on this stack frame, so it must be unregistered before the test returns.
    logger.Handlers().Remove(recorder);
    logger.SetLevel(LOG_LEVEL_ERROR);
    EXPECT_GT(recorder.received.load(), 0);
    // Drop notices count as received too; the extra 10 leaves room for them.
    EXPECT_LT(recorder.received.load(), 30000 + 10);
    EXPECT_GE(recorder.dropNotices.load(), 1);
}

TEST(Logger, ThresholdAndHandlerErrorsDoNotStopDelivery) {
    // Registered ahead of Counting, so its exception comes up while another handler still waits
    // for the same record.
    struct Failing : LoggingEventHandler {
        void OnLogEvent(LoggingEventDataPtr) override { throw std::runtime_error("handler bug"); }
    } failing;
    struct Counting : LoggingEventHandler {
        void OnLogEvent(LoggingEventDataPtr record) override { priorities.push_back(record->GetPriority()); }
        std::vector<int> priorities;
    } counting;
    auto& logger = detail::Logger::Instance();
    logger.Handlers().Add(failing);
    logger.Handlers().Add(counting);
    logger.SetLevel(LOG_LEVEL_WARN);
    logger.Log(LOG_LEVEL_INFO, "Test", "filtered");
    logger.Log(LOG_LEVEL_ERROR, "Test", "kept");
    // The priorities vector has no lock, so it is read only after Flush has returned and the
    // handlers are cleared.
    logger.Flush();
    logger.Handlers().Clear();
    logger.SetLevel(LOG_LEVEL_ERROR);
    EXPECT_EQ(counting.priorities, std::vector<int>{LOG_LEVEL_ERROR});
}

// A failure raised anywhere reaches the log without the throwing code knowing of it; running
// off a list and waiting in vain are routine and logged below the default threshold.
TEST(Logger, FailuresAreLoggedWithTheirWeight) {
    struct Recording : LoggingEventHandler {
        void OnLogEvent(LoggingEventDataPtr record) override {
            // The DEBUG threshold lets unrelated records through as well; only the "Error"
            // category is compared.
            if (std::string(record->GetCategoryName()) == "Error")
                records.emplace_back(record->GetPriority(), record->GetLogMessage());
        }
        std::vector<std::pair<int, std::string>> records;
    } recording;
    auto& logger = detail::Logger::Instance();
    logger.Handlers().Add(recording);
    logger.SetLevel(LOG_LEVEL_DEBUG);
    // Each error code is paired with the priority its record must have.
    const std::vector<std::pair<Error, int>> cases = {{CORVANE_ERR_INVALID_PARAMETER, LOG_LEVEL_ERROR},
                                                      {CORVANE_ERR_INVALID_INDEX, LOG_LEVEL_DEBUG},
                                                      {CORVANE_ERR_TIMEOUT, LOG_LEVEL_DEBUG},
                                                      {CORVANE_ERR_IO, LOG_LEVEL_ERROR}};
    for (const auto& [code, priority] : cases) {
        try {
            CORVANE_THROW(code, "failure " << static_cast<int>(code));
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetError(), code);
        }
    }
    logger.Flush();
    logger.Handlers().Remove(recording);
    logger.SetLevel(LOG_LEVEL_ERROR);
    ASSERT_EQ(recording.records.size(), cases.size());
    // Records must arrive in the order of the throws. The logged text is the bare message, such as
    // "failure -1011" for the timeout, without the prefix and bracketed code that what() adds.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(recording.records[i].first, cases[i].second);
        EXPECT_EQ(recording.records[i].second, "failure " + std::to_string(static_cast<int>(cases[i].first)));
    }
}
