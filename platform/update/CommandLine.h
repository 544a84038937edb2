// The updater's command line: conventional short and long options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CorvUpdate::detail {

struct UpdateOptions {
    bool help = false;
    std::string file;
    std::optional<std::string> serial;  // -R
    std::optional<unsigned int> index;  // -i
    bool all = false;
    bool dryRun = false;
    bool allowDowngrade = false;
};

// Parses the arguments (without the program name); returns the fault, or "" when sound.
std::string ParseCommandLine(const std::vector<std::string>& args, UpdateOptions& options);
std::string UsageText(const std::string& program);
// Splits one line into arguments at blanks; double quotes keep blanks in an argument.
std::vector<std::string> SplitArguments(const std::string& line);

}  // namespace CorvUpdate::detail
