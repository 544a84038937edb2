// The names of the files of a split recording: "name.ext" becomes "name-0000.ext",
// "name-0001.ext", ... (a name without an extension gets the number at its end).
#pragma once

#include <string>

namespace Corvane::Video::detail {

std::string NumberedName(const std::string& name, unsigned index);

// The name of file `index` of a recording: numbered when the recording was opened with a size
// limit; else the first file keeps the name as given and later ones (a limit set while
// recording) are numbered.
inline std::string SplitFileName(const std::string& name, unsigned index, bool numberedFromStart) {
    return numberedFromStart || index > 0 ? NumberedName(name, index) : name;
}

}  // namespace Corvane::Video::detail
