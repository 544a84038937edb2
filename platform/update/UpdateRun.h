// One update run: options -> image checks -> camera selection and checks -> updates. Every
// refusal happens before the first camera is written.
#pragma once

#include <string>
#include <vector>

namespace CorvUpdate::detail {

// `program` names the tool in the usage text. Returns the exit code; never throws.
int RunUpdate(const std::string& program, const std::vector<std::string>& args);

}  // namespace CorvUpdate::detail
