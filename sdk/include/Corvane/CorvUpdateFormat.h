// The firmware image file: a fixed 128-byte header, the payload, and the SHA-256 digest of
// header and payload. All integers little-endian. A detached Ed25519 signature of the whole
// file lives beside it in "<file>.sig" (64 bytes).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace CorvUpdate::Format {

// The eight bytes that open every image file.
inline constexpr char kMagic[8] = {'C', 'O', 'R', 'V', 'F', 'W', '\r', '\n'};
// The only format version this code reads and writes.
inline constexpr uint32_t kFormatVersion = 1;
// Size of the header in bytes; the payload starts right after it.
inline constexpr size_t kHeaderSize = 128;
// Size in bytes of the SHA-256 digest that closes the file.
inline constexpr size_t kDigestSize = 32;
// Size in bytes of the Ed25519 signature in the "<file>.sig" file.
inline constexpr size_t kSignatureSize = 64;
// Size in bytes of the header field naming the camera models the image is for.
inline constexpr size_t kModelPatternSize = 64;  // NUL-terminated, shell-style glob (* ? [])
// The largest payload accepted, in bytes (64 MiB).
inline constexpr uint64_t kMaxPayloadSize = 64ull << 20;
// The largest image file accepted, in bytes: header, largest payload and digest.
inline constexpr uint64_t kMaxImageSize = kHeaderSize + kMaxPayloadSize + kDigestSize;

// Field offsets in the header.
inline constexpr size_t kMagicOffset = 0;
// Offset of the format version, a uint32.
inline constexpr size_t kFormatVersionOffset = 8;
// Offset of the header size, a uint32.
inline constexpr size_t kHeaderSizeOffset = 12;
// Offset of the model pattern, kModelPatternSize bytes.
inline constexpr size_t kModelPatternOffset = 16;
// Offset of the firmware version.
inline constexpr size_t kVersionOffset = 80;  // major, minor, patch: three uint32
// Offset of the payload length in bytes, a uint64.
inline constexpr size_t kPayloadLengthOffset = 96;

struct Header {
    // Format version read from the file (kFormatVersion when sound).
    uint32_t formatVersion = 0;
    // Header size read from the file, in bytes (kHeaderSize when sound).
    uint32_t headerSize = 0;
    // Shell-style glob (* ? []) of the camera model names the image is for.
    std::string modelPattern;
    // Firmware version of the payload: major, minor and patch numbers.
    uint32_t major = 0, minor = 0, patch = 0;
    // Length of the payload in bytes, at most kMaxPayloadSize.
    uint64_t payloadLength = 0;

    // The firmware version as text.
    // @return "major.minor.patch", such as "1.4.0"
    std::string VersionText() const {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
};

// Reads an unsigned little-endian integer.
// @param bytes  its first (least significant) byte
// @param count  its size in bytes, at most 8
// @return the value
inline uint64_t ReadLE(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// Reads the header's fields from `size` bytes; returns an empty text when they are sound (magic,
// format version, header size, a terminated model pattern, a payload that fills the file
// exactly), otherwise what is wrong.
inline std::string ParseHeader(const uint8_t* bytes, uint64_t size, Header& header) {
    if (size < kHeaderSize + kDigestSize)
        return "the file is truncated (" + std::to_string(size) + " bytes is less than a header and a digest)";
    if (std::memcmp(bytes + kMagicOffset, kMagic, sizeof kMagic) != 0) return "it is not a firmware image (bad magic)";
    header.formatVersion = static_cast<uint32_t>(ReadLE(bytes + kFormatVersionOffset, 4));
    header.headerSize = static_cast<uint32_t>(ReadLE(bytes + kHeaderSizeOffset, 4));
    if (header.formatVersion != kFormatVersion)
        return "unsupported format version " + std::to_string(header.formatVersion);
    if (header.headerSize != kHeaderSize) return "unsupported header size " + std::to_string(header.headerSize);
    const char* pattern = reinterpret_cast<const char*>(bytes + kModelPatternOffset);
    const void* end = std::memchr(pattern, '\0', kModelPatternSize);
    if (!end || end == pattern) return "the target model pattern is empty or not terminated";
    header.modelPattern.assign(pattern, static_cast<const char*>(end));
    header.major = static_cast<uint32_t>(ReadLE(bytes + kVersionOffset, 4));
    header.minor = static_cast<uint32_t>(ReadLE(bytes + kVersionOffset + 4, 4));
    header.patch = static_cast<uint32_t>(ReadLE(bytes + kVersionOffset + 8, 4));
    header.payloadLength = ReadLE(bytes + kPayloadLengthOffset, 8);
    if (header.payloadLength > kMaxPayloadSize)
        return "the payload length " + std::to_string(header.payloadLength) + " exceeds the limit of " +
               std::to_string(kMaxPayloadSize) + " bytes";
    const uint64_t expected = kHeaderSize + header.payloadLength + kDigestSize;
    if (size < expected)
        return "the file is truncated (" + std::to_string(size) + " of " + std::to_string(expected) + " bytes)";
    if (size > expected)
        return "the file has " + std::to_string(size - expected) + " bytes beyond its digest";
    return {};
}

}  // namespace CorvUpdate::Format
