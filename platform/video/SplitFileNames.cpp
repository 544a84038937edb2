#include "SplitFileNames.h"

#include <cstdio>

namespace Corvane::Video::detail {

std::string NumberedName(const std::string& name, unsigned index) {
    const size_t folder = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot that starts the file's name (".hidden") does not begin an extension.
    const size_t nameStart = folder == std::string::npos ? 0 : folder + 1;
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    if (!hasExtension) dot = name.size();
    char number[16];
    std::snprintf(number, sizeof number, "-%04u", index);
    return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace Corvane::Video::detail
