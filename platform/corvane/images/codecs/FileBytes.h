// Whole files in and out: a reader that loads a file's bytes, and a writer that creates a
// temporary file beside the target and renames it into place only once every write and the
// close have succeeded, so a failed or interrupted save never leaves a truncated file under the
// requested name and never touches the file it was meant to replace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Corvane::detail {

std::vector<uint8_t> ReadFileBytes(const std::string& fileName);

// A descriptor of a regular file opened for reading, with its size. A FIFO, device or folder is
// refused without blocking on it. The caller closes the descriptor.
int OpenRegularFile(const std::string& fileName, uint64_t& size);

class ReplacingFile {
public:
    // Follows a symbolic link to the file it names (the link stays a link); refuses a target
    // that exists but is not a regular file. The temporary file gets the final file's mode
    // from the start: an existing file's, or a new file's under the process umask.
    explicit ReplacingFile(const std::string& fileName);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The name the caller asked for: every message names this one, never the temporary file.
    const std::string& Name() const { return m_name; }
    // The temporary file as a stream buffered in large blocks (few system calls).
    std::FILE* Stream();
    // The temporary file's descriptor, for libraries that write by themselves (they must not
    // close it; give them a duplicate).
    int Descriptor() const { return m_fd; }
    // Throws the error of a failed write, naming the requested file (errno as the write left it).
    [[noreturn]] void WriteFailed() const;
    // Flushes and closes the temporary file (both checked), then renames it onto the target.
    void Commit();

private:
    std::string m_name;       // as given
    std::string m_target;     // the file really replaced (a symbolic link's target)
    std::string m_temporary;
    int m_fd = -1;
    std::FILE* m_stream = nullptr;
    bool m_committed = false;
};

}  // namespace Corvane::detail
