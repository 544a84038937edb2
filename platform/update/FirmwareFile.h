// A firmware image read from disk and checked in full before anything is written anywhere:
// size, header, SHA-256 digest, then the detached Ed25519 signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Corvane/CorvUpdateFormat.h"

namespace CorvUpdate::detail {

struct FirmwareFile {
    std::string path;
    std::vector<uint8_t> bytes;  // the whole file, digest included
    Format::Header header;
    std::string signer;          // which trusted key signed it
};

// Returns the fault ("" when the image is sound) and fills `image`.
std::string LoadFirmwareFile(const std::string& path, FirmwareFile& image);

// "2.7.0" -> {2, 7, 0}; false when the text is no such version.
bool ParseVersion(const std::string& text, uint32_t (&parts)[3]);

}  // namespace CorvUpdate::detail
