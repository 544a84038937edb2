/*
 * Builds the list of public keys an image's signature may match. The built-in key comes first, and
 * a key file named by the environment adds to it without replacing it. A named file that is
 * unusable ends the load with an exception, so the caller gets no partial list.
 */
#include "TrustedKeys.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace CorvUpdate::detail {

namespace {
// The release signing key's public half.
constexpr std::array<uint8_t, 32> kReleaseKey = {
    0xf6, 0x6b, 0x49, 0x77, 0x54, 0x5d, 0x48, 0x1c, 0x65, 0x4a, 0x89, 0xba, 0x16, 0xad, 0x60, 0x67,
    0x99, 0x16, 0x5e, 0xc6, 0xae, 0xee, 0xd2, 0x05, 0xf4, 0x5b, 0x38, 0x91, 0xac, 0x09, 0x42, 0x52};
constexpr const char* kKeyVariable = "CORVUPDATE_TRUSTED_KEY";
constexpr std::streamsize kMaxKeyFile = 256;
}  // namespace

std::vector<TrustedKey> LoadTrustedKeys() {
    std::vector<TrustedKey> keys{{kReleaseKey, "the release key"}};
    const char* path = std::getenv(kKeyVariable);
    // A variable that is set but empty counts as unset.
    if (!path || !*path) return keys;
    // A FIFO or device would block the read or act on the device: only a regular file is read.
    struct stat info {};
    // A failed stat is let through: opening the file then fails too and gives the "cannot read"
    // message.
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        throw std::runtime_error(std::string("the key file ") + path + " named by " + kKeyVariable +
                                 " is not a regular file");
    std::ifstream file(path, std::ios::binary);
    std::string text(kMaxKeyFile, '\0');
    if (file) file.read(text.data(), kMaxKeyFile);
    // A file shorter than the buffer sets both the fail and end-of-file bits, which is the normal
    // case. Failure without end of file means it could not be opened or read.
    if (!file && !file.eof())
        throw std::runtime_error(std::string("cannot read the key file ") + path + " named by " + kKeyVariable);
    text.resize(static_cast<size_t>(file.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    TrustedKey key{{}, std::string("the key in ") + path + " (" + kKeyVariable + ")"};
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at a bad character and still returns 0, so the
    // length must be checked: a 'g' after ten good digits leaves 5 bytes.
    if (text.size() != 64 ||
        sodium_hex2bin(key.publicKey.data(), key.publicKey.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
        length != key.publicKey.size())
        throw std::runtime_error(std::string("the key file ") + path + " named by " + kKeyVariable +
                                 " must hold one Ed25519 public key as 64 hex digits");
    keys.push_back(key);
    return keys;
}

}  // namespace CorvUpdate::detail
