/*
 * Loads a firmware image into memory and accepts it after a chain of checks, each of which returns
 * a fault text on refusal. The header comes first because its payload length says where the digest
 * lies; the digest then detects damage, and the detached signature over the whole file shows who
 * made it. The same bytes in memory are checked and handed on, so a later change on disk has no
 * effect. ParseVersion serves version comparison elsewhere.
 */
#include "FirmwareFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "TrustedKeys.h"

namespace CorvUpdate::detail {

namespace {
// Reads a regular file of at most `limit` bytes; returns the fault or "".
std::string ReadFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes) {
    struct stat info {};
    // Checked before opening: opening a FIFO waits for a writer, for ever if none comes.
    if (::stat(path.c_str(), &info) != 0) return "cannot open " + path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return path + " is not a regular file";
    // Non-blocking too, should the name be replaced by a FIFO meanwhile; a regular file reads the same.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    std::string fault;
    // Asks the open descriptor, not the name, so type and size belong to the file that is really
    // read.
    if (::fstat(fd, &info) != 0) {
        fault = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        fault = path + " is not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        fault = path + " is too large (" + std::to_string(info.st_size) + " bytes; at most " + std::to_string(limit) + ")";
    } else {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A signal may interrupt the read before any byte arrives; that is retried. End of
            // file or another error ends the loop with what has been read so far.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);  // a file that shrank while read is judged by what was read
    }
    ::close(fd);
    return fault;
}
}  // namespace

// Needs exactly three numbers with single dots between them: "2.7" fails at the missing second
// dot, "2.7.0-rc1" at the text left over. Signs and values beyond 32 bits are refused by
// from_chars. On false, parts may already be partly written.
bool ParseVersion(const std::string& text, uint32_t (&parts)[3]) {
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(p, end, parts[i]);
        if (error != std::errc() || next == p) return false;
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return false;
            ++p;
        }
    }
    return p == end;
}

std::string LoadFirmwareFile(const std::string& path, FirmwareFile& image) {
    using namespace Format;
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated runs pass.
    if (sodium_init() < 0) return "the cryptography library cannot start";
    image.path = path;
    if (std::string fault = ReadFile(path, kMaxImageSize, image.bytes); !fault.empty()) return fault;
    if (std::string fault = ParseHeader(image.bytes.data(), image.bytes.size(), image.header); !fault.empty())
        return "firmware image " + path + " is refused: " + fault;

    // The digest covers header and payload and is stored directly behind them. Locating it relies
    // on ParseHeader having accepted the length against the file size passed to it.
    const size_t signedLength = kHeaderSize + static_cast<size_t>(image.header.payloadLength);
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, image.bytes.data(), signedLength);
    if (sodium_memcmp(digest, image.bytes.data() + signedLength, sizeof digest) != 0)
        return "firmware image " + path + " is refused: its SHA-256 digest does not match (the file is corrupt)";

    const std::string signaturePath = path + ".sig";
    std::vector<uint8_t> signature;
    if (std::string fault = ReadFile(signaturePath, kSignatureSize, signature); !fault.empty())
        return "firmware image " + path + " is refused: no usable signature (" + fault + ")";
    // ReadFile has already refused a longer file, so this catches a shorter one. The verify call
    // takes no signature length and would read past the end of a short buffer.
    if (signature.size() != kSignatureSize)
        return "firmware image " + path + " is refused: the signature " + signaturePath + " has " +
               std::to_string(signature.size()) + " bytes, not " + std::to_string(kSignatureSize);
    std::vector<TrustedKey> keys;
    try {
        keys = LoadTrustedKeys();
    } catch (const std::runtime_error& e) {
        return std::string("firmware image ") + path + " is refused: " + e.what();
    }
    // One matching key is enough. The signature covers bytes in full, stored digest included, and
    // signer is set only here, on success.
    for (const TrustedKey& key : keys) {
        if (crypto_sign_verify_detached(signature.data(), image.bytes.data(), image.bytes.size(),
                                        key.publicKey.data()) == 0) {
            image.signer = key.origin;
            return {};
        }
    }
    return "firmware image " + path + " is refused: its signature does not verify against any trusted key";
}

}  // namespace CorvUpdate::detail
