// The public keys whose signatures the updater accepts: the release key compiled in, and a key
// the user names explicitly through CORVUPDATE_TRUSTED_KEY (a file of 64 hex digits), for
// images signed by their own or the test key. No private key is ever part of the product.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvUpdate::detail {

struct TrustedKey {
    std::array<uint8_t, 32> publicKey;
    std::string origin;  // for messages
};

// Throws std::runtime_error when the named key file cannot be used: a key the user asked for
// must not silently be left out.
std::vector<TrustedKey> LoadTrustedKeys();

}  // namespace CorvUpdate::detail
