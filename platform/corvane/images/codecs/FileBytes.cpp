#include "images/codecs/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Throw.h"

namespace Corvane::detail {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFileBytes(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for reading: " << std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a regular file");
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(status.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "'" << fileName << "' is too large to read");
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);  // a file that shrank meanwhile is read as it now is
    return bytes;
}

std::FILE* OpenForWriting(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) std::setvbuf(file, nullptr, _IOFBF, size_t(1) << 20);
    return file;
}

ReplacingFile::ReplacingFile(const std::string& fileName) : m_target(fileName) {
    if (fileName.empty()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
    const fs::path target(fileName);
    if (target.filename().empty())
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "'" << fileName << "' names a folder, not a file");
    std::string hidden(1, '.');
    hidden.append(target.filename().string()).append(".XXXXXX");
    std::string pattern = (target.parent_path() / hidden).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << fileName << "': " << std::strerror(errno));
    // mkstemp makes the file private; a saved image gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    m_temporary = pattern;
}

ReplacingFile::~ReplacingFile() {
    if (!m_committed) std::remove(m_temporary.c_str());
}

void ReplacingFile::Commit() {
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << m_target << "': " << std::strerror(errno));
    m_committed = true;
}

}  // namespace Corvane::detail
