#include "images/codecs/FileBytes.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>

#include "core/Throw.h"

namespace Corvane::detail {

namespace fs = std::filesystem;

namespace {

// What a path that is not a regular file is, for the message that refuses it.
const char* Kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

constexpr int kMaxLinks = 40;  // as the kernel's own limit: a loop of links ends here

// The file a save really replaces: the name itself, or the end of its chain of symbolic links.
// `exists` tells whether that file exists; `status` is its status then.
std::string ResolveTarget(const std::string& name, struct stat& status, bool& exists) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << name << "': " << std::strerror(errno));
            exists = false;
            return path;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return path;
        }
        if (hops == kMaxLinks)
            CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << name << "': too many levels of symbolic links");
        char link[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
        if (length < 0)
            CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << name << "': " << std::strerror(errno));
        if (static_cast<size_t>(length) >= sizeof link)
            CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << name << "': a symbolic link on the way is too long");
        const fs::path next(std::string(link, static_cast<size_t>(length)));
        path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
    }
}

// Eight letters or digits, unpredictable: another process cannot prepare the name in advance.
std::string RandomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<uint64_t> counter{0};
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
        bits = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ ++counter ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string suffix(8, 'x');
    for (char& c : suffix) {
        c = kLetters[bits % (sizeof kLetters - 1)];
        bits /= sizeof kLetters - 1;
    }
    return suffix;
}

}  // namespace

int OpenRegularFile(const std::string& fileName, uint64_t& size) {
    // Checked before opening: opening a FIFO waits for a writer, and opening a device can act on it.
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for reading: " << std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is " << Kind(status.st_mode) << ", not a regular file");
    // Non-blocking too, should the name be replaced by a FIFO meanwhile; a regular file reads the same.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for reading: " << std::strerror(errno));
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a regular file");
    }
    size = static_cast<uint64_t>(status.st_size);
    return fd;
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(fileName, size);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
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

ReplacingFile::ReplacingFile(const std::string& fileName) : m_name(fileName) {
    if (fileName.empty()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
    if (fs::path(fileName).filename().empty())
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "'" << fileName << "' names a folder, not a file");
    struct stat status {};
    bool exists = false;
    m_target = ResolveTarget(fileName, status, exists);
    if (exists && !S_ISREG(status.st_mode))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Cannot write '" << fileName << "': it is " << Kind(status.st_mode)
                                                     << "; files are saved as regular files only");
    const fs::path target(m_target);
    // Hidden, beside the target (a rename does not cross file systems); a long name is shortened
    // so that the temporary name stays within the file system's limit.
    std::string hidden = "." + target.filename().string().substr(0, 200) + ".";
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = (target.parent_path() / (hidden + RandomSuffix())).string();
        // A new file's mode comes from the umask as the kernel applies it: the umask itself is
        // process-wide and is never changed here.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100))
            CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << fileName << "': " << std::strerror(errno));
    }
    // A replaced file keeps its permissions.
    if (exists && ::fchmod(m_fd, status.st_mode & 0777) != 0) {
        const int error = errno;
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << fileName << "': " << std::strerror(error));
    }
}

ReplacingFile::~ReplacingFile() {
    if (m_stream != nullptr)
        std::fclose(m_stream);
    else if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed) ::unlink(m_temporary.c_str());
}

std::FILE* ReplacingFile::Stream() {
    if (m_stream == nullptr) {
        m_stream = ::fdopen(m_fd, "wb");
        if (m_stream == nullptr)
            CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << m_name << "': " << std::strerror(errno));
        std::setvbuf(m_stream, nullptr, _IOFBF, size_t(1) << 20);
    }
    return m_stream;
}

void ReplacingFile::WriteFailed() const {
    const int error = errno;
    CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << m_name << "' failed: "
                                              << (error != 0 ? std::strerror(error) : "the file system refused a write")
                                              << "; the file is left as it was");
}

void ReplacingFile::Commit() {
    int error = 0;
    if (m_stream != nullptr) {
        errno = 0;
        if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) error = errno != 0 ? errno : EIO;
        if (std::fclose(m_stream) != 0 && error == 0) error = errno;
        m_stream = nullptr;
    } else if (::close(m_fd) != 0 && errno != EINTR) {
        error = errno;
    }
    m_fd = -1;
    if (error != 0) {
        errno = error;
        WriteFailed();
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << m_name << "': " << std::strerror(errno));
    m_committed = true;
}

}  // namespace Corvane::detail
