/*
 * Inserts a part number of at least four digits before a file name's extension.
 */
#include "PartNames.h"

#include <cstdio>

namespace Corvane::Video::detail {

std::string NumberedName(const std::string& name, unsigned part) {
    const size_t folder = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot in a folder name or right after the last slash starts no extension: "/a.b/clip" with
    // part 3 becomes "/a.b/clip-0003".
    const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder + 1);
    if (!hasExtension) dot = name.size();
    char number[16];
    std::snprintf(number, sizeof number, "-%04u", part);
    return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace Corvane::Video::detail
