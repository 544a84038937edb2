// The names of the files of a split recording: "name.ext" becomes "name-0000.ext",
// "name-0001.ext", ... (a name without an extension gets the number at its end).
#pragma once

#include <string>

namespace Corvane::Video::detail {

std::string NumberedName(const std::string& name, unsigned part);

// The name of part `part`: numbered when the recording was opened with a size limit; else the
// first part keeps the name as given and later ones (a limit set while recording) are numbered.
inline std::string PartName(const std::string& name, unsigned part, bool numberedFromStart) {
    return numberedFromStart || part > 0 ? NumberedName(name, part) : name;
}

}  // namespace Corvane::Video::detail
