// Little-endian fields in and out of the SDK's binary image files, with errors that name
// the file.
#pragma once

#include <cstdint>
#include <istream>
#include <cstdio>
#include <string>

#include "core/Throw.h"
#include "images/codecs/FileBytes.h"

namespace Corvane::detail {

// Writes through the ReplacingFile's stream, fetched once at construction. The file is held by
// reference and must outlive the writer; it is also what reports a failed write.
class BinaryWriter {
public:
    explicit BinaryWriter(ReplacingFile& file) : m_file(file), m_out(file.Stream()) {}

    template <class T>
    void Put(T value) {
        // Made for integers of up to eight bytes. Widening a negative value repeats its sign, and
        // the loop keeps the low bytes: -2 as int16_t is written as FE FF on any host.
        const auto bits = static_cast<uint64_t>(value);
        char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        Bytes(bytes, sizeof(T));
    }
    void Bytes(const void* data, size_t size) {
        if (std::fwrite(data, 1, size, m_out) != size) m_file.WriteFailed();
    }

private:
    ReplacingFile& m_file;
    std::FILE* m_out;
};

// Counts down the bytes left from the size given at construction, so that size must match what the
// stream still holds. The stream is held by reference and must outlive the reader.
class BinaryReader {
public:
    BinaryReader(std::istream& in, std::string fileName, uint64_t size)
        : m_in(in), m_fileName(std::move(fileName)), m_left(size) {}

    template <class T>
    T Get() {
        unsigned char bytes[sizeof(T)];
        Bytes(bytes, sizeof(T));
        uint64_t bits = 0;
        // The first byte is the lowest: 34 12 read as uint16_t gives 0x1234.
        for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        return static_cast<T>(bits);
    }
    void Bytes(void* data, size_t size) {
        // Comes before the read so that a file that is too short is reported as truncated and not
        // as a failed read.
        Require(size);
        m_in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        if (!m_in) CORVANE_THROW(CORVANE_ERR_IO, "Reading '" << m_fileName << "' failed");
        m_left -= size;
    }
    // Refuses a size the rest of the file cannot hold, before anything is allocated for it.
    void Require(uint64_t size) const {
        if (size > m_left)
            CORVANE_THROW(CORVANE_ERR_IO, "'" << m_fileName << "' is truncated or corrupt: " << size
                                               << " more bytes expected, " << m_left << " left");
    }
    uint64_t Left() const { return m_left; }
    const std::string& FileName() const { return m_fileName; }

private:
    std::istream& m_in;
    std::string m_fileName;
    uint64_t m_left;
};

}  // namespace Corvane::detail
