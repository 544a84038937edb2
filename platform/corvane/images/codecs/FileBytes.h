// Whole files in and out: a reader that loads a file's bytes, and a writer that creates a
// temporary file beside the target and renames it into place only once it is complete, so a
// failed or interrupted save never leaves a truncated file under the requested name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Corvane::detail {

std::vector<uint8_t> ReadFileBytes(const std::string& fileName);

// A new file for a writer, buffered in large blocks (few system calls); null when it cannot be
// created.
std::FILE* OpenForWriting(const std::string& path);

class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& fileName);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Where the writer writes; a fresh empty file.
    const std::string& TemporaryPath() const { return m_temporary; }
    // Renames the finished temporary file to the requested name.
    void Commit();

private:
    std::string m_target;
    std::string m_temporary;
    bool m_committed = false;
};

}  // namespace Corvane::detail
