// The file form of a user set: what the camera's user-set files hold (read through the file
// access features, or written there to replace a set). UTF-8 text, lines ending in "\n":
//
//     CorvaneUserSet<TAB>1
//     Model<TAB><the camera's model name>
//     <Feature><TAB><value>[<SPACE><value>...]      one line per setting
//     CRC32<TAB><8 lowercase hex digits>
//
// A setting with one register element per selector value lists every element's value in the
// selector's order. Enumerations are written by entry name, booleans as 0/1, floats with 17
// significant digits (they read back exactly). The CRC-32 (zlib's) covers every byte before
// its line. A file may leave settings out: they take the factory values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Corvane::Virtual {
struct RegisterSlot;
}

namespace Corvane::detail {

// One setting: a register's bytes, every element of it.
struct SavedRegister {
    const Virtual::RegisterSlot* slot;
    std::vector<uint8_t> bytes;
};
using UserSetValues = std::vector<SavedRegister>;

// Whether a camera register belongs to user sets (the read-write settings).
bool IsUserSetRegister(const Virtual::RegisterSlot& slot);

std::string FormatUserSet(const UserSetValues& values, const std::string& modelName);
// `body` (every line before the checksum) closed by its CRC32 line.
std::string WithChecksum(std::string body);

// Reads a user-set file into `out` (which starts as the factory values); returns an empty text
// when the file is sound, otherwise what is wrong (and `out` is untouched).
std::string ParseUserSet(std::span<const uint8_t> file, const std::string& modelName, const UserSetValues& factory,
                         UserSetValues& out);

}  // namespace Corvane::detail
