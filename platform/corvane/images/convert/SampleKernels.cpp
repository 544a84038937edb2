/*
 * Moves rows of samples between their stored bit layouts and plain 16-bit values, and changes
 * their bit depth. StoredBytes gives the size of a row in each layout, and the unpackers and
 * packers read or write that many bytes, so a short last group needs its own handling. Depth
 * changes either repeat bits to widen or look values up in rounding tables that are built on first
 * use and then shared by all threads. The tables are indexed by the sample itself, so samples must
 * already lie within their stated depth.
 */
#include "images/convert/SampleKernels.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

// Holds for 1 to 31 bits; FullScale(12) is 4095.
constexpr uint32_t FullScale(unsigned bits) { return (1u << bits) - 1; }

// round(v * (2^to - 1) / (2^from - 1)) for every v of `from` bits, made once per pair.
const uint16_t* NarrowingTable(unsigned from, unsigned to) {
    // Indexed by [from][to], hence 17 entries for depths up to 16. Row bands on several threads
    // may ask for the same pair at once: one builds the table while the others wait, and
    // afterwards it is only read.
    static std::array<std::array<std::once_flag, 17>, 17> once;
    static std::array<std::array<std::unique_ptr<uint16_t[]>, 17>, 17> tables;
    std::call_once(once[from][to], [&] {
        const uint64_t in = FullScale(from), out = FullScale(to);
        auto table = std::make_unique<uint16_t[]>(size_t(1) << from);
        // Adding half the divisor rounds to nearest. From 10 to 8 bits, 512 gives (512 * 255 * 2 +
        // 1023) / 2046 = 128, where the exact quotient is 127.6. The product can pass 32 bits for
        // 16-bit depths, so the arithmetic is 64-bit.
        for (uint64_t v = 0; v <= in; ++v) table[v] = uint16_t((v * out * 2 + in) / (2 * in));
        tables[from][to] = std::move(table);
    });
    return tables[from][to].get();
}

// Lays copies of v end to end from the top bit down until the low bits are covered. From 10 to 16
// bits the shifts are 6 and -4, so 1023 becomes 65472 | 63 = 65535. `from` must be at least 1, or
// the shift would never fall.
inline uint16_t Widen(uint32_t v, unsigned from, unsigned to) {
    uint32_t result = 0;
    for (int shift = int(to) - int(from);; shift -= int(from)) {
        result |= shift >= 0 ? v << shift : v >> -shift;
        if (shift <= 0) break;
    }
    return uint16_t(result);
}

CORVANE_CONVERT_KERNEL
void WordsIn(const uint8_t* in, size_t count, uint16_t* out) { std::memcpy(out, in, count * 2); }

// Two samples share three bytes, low bits first: 0x34 0x12 0xAB gives 0x234 and 0xAB1.
CORVANE_CONVERT_KERNEL
void Unpack12p(const uint8_t* in, size_t pairs, uint16_t* out) {
    for (size_t i = 0; i < pairs; ++i) {
        const uint16_t b0 = in[3 * i], b1 = in[3 * i + 1], b2 = in[3 * i + 2];
        out[2 * i] = uint16_t(b0 | ((b1 & 0xF) << 8));
        out[2 * i + 1] = uint16_t((b1 >> 4) | (b2 << 4));
    }
}

// Unpack12p and the 12 to 16 bit widening in one pass: 0x800 becomes 0x8008 and 0xFFF becomes
// 0xFFFF.
CORVANE_CONVERT_KERNEL
void Unpack12pWide(const uint8_t* in, size_t pairs, uint16_t* out) {
    for (size_t i = 0; i < pairs; ++i) {
        const uint16_t b0 = in[3 * i], b1 = in[3 * i + 1], b2 = in[3 * i + 2];
        const uint16_t v0 = uint16_t(b0 | ((b1 & 0xF) << 8)), v1 = uint16_t((b1 >> 4) | (b2 << 4));
        out[2 * i] = uint16_t((v0 << 4) | (v0 >> 8));
        out[2 * i + 1] = uint16_t((v1 << 4) | (v1 >> 8));
    }
}

// Sample k of a group starts at bit 10 * k of its five bytes, so sample 1 takes the upper six bits
// of byte 1 and the lower four of byte 2.
CORVANE_CONVERT_KERNEL
void Unpack10p(const uint8_t* in, size_t quads, uint16_t* out) {
    for (size_t i = 0; i < quads; ++i) {
        const uint8_t* b = in + 5 * i;
        out[4 * i] = uint16_t(b[0] | ((b[1] & 0x3) << 8));
        out[4 * i + 1] = uint16_t((b[1] >> 2) | ((b[2] & 0xF) << 6));
        out[4 * i + 2] = uint16_t((b[2] >> 4) | ((b[3] & 0x3F) << 4));
        out[4 * i + 3] = uint16_t((b[3] >> 6) | (b[4] << 2));
    }
}

// Any LSB-packed depth, one sample at a time; reads only the bytes the samples occupy.
void UnpackLsbGeneric(const uint8_t* in, unsigned bits, size_t first, size_t count, uint16_t* out) {
    // `first` is an index into the whole row, not an offset from `in`, so this can finish the tail
    // a group unpacker left. A 16-bit sample at shift 7 spans three bytes, which still fits the
    // 32-bit word.
    const uint32_t mask = FullScale(bits);
    for (size_t i = first; i < count; ++i) {
        const size_t bit = i * bits, byte = bit / 8, shift = bit % 8;
        const size_t needed = (shift + bits + 7) / 8;
        uint32_t word = 0;
        for (size_t k = 0; k < needed; ++k) word |= uint32_t(in[byte + k]) << (8 * k);
        out[i] = uint16_t((word >> shift) & mask);
    }
}

void PackLsbGeneric(const uint16_t* in, unsigned bits, size_t count, uint8_t* out) {
    // Neighbouring samples are ORed into shared bytes, so the row must start at zero; this also
    // leaves the padding bits zero.
    std::memset(out, 0, StoredBytes(Storage::LsbPacked, bits, count));
    const uint32_t mask = FullScale(bits);
    for (size_t i = 0; i < count; ++i) {
        const size_t bit = i * bits, byte = bit / 8, shift = bit % 8;
        // Without the mask, stray high bits would run into the next sample.
        const uint32_t word = (uint32_t(in[i]) & mask) << shift;
        for (size_t k = 0; k * 8 < shift + bits; ++k) out[byte + k] |= uint8_t(word >> (8 * k));
    }
}

}  // namespace

size_t StoredBytes(Storage storage, unsigned bits, size_t count) {
    switch (storage) {
        case Storage::Bytes: return count;
        case Storage::Words: return count * 2;
        case Storage::LsbPacked: return (count * bits + 7) / 8;
        // 12 bits a sample whatever `bits` says, as 10-bit samples leave gaps in the shared byte.
        // Three samples take 5 bytes.
        case Storage::GigEPacked: return (count * 12 + 7) / 8;
        // Whole 32-bit words: four samples take 8 bytes.
        case Storage::Triplets32: return (count + 2) / 3 * 4;
    }
    return 0;
}

void UnpackRow(const uint8_t* in, Storage storage, unsigned bits, size_t count, uint16_t* out) {
    switch (storage) {
        case Storage::Bytes:
            for (size_t i = 0; i < count; ++i) out[i] = in[i];
            return;
        case Storage::Words: {
            WordsIn(in, count, out);
            const uint16_t mask = uint16_t(FullScale(bits));
            if (bits < 16)
                for (size_t i = 0; i < count; ++i) out[i] &= mask;  // stray high bits stay in range
            return;
        }
        case Storage::LsbPacked:
            if (bits == 12) {
                Unpack12p(in, count / 2, out);
                // Picks up the odd last sample: with 5 samples the pairs cover 0 to 3 and this
                // does index 4.
                UnpackLsbGeneric(in, bits, count & ~size_t(1), count, out);
            } else if (bits == 10) {
                Unpack10p(in, count / 4, out);
                UnpackLsbGeneric(in, bits, count & ~size_t(3), count, out);
            } else {
                UnpackLsbGeneric(in, bits, 0, count, out);
            }
            return;
        case Storage::Triplets32:
            for (size_t i = 0; i < count; ++i) {
                uint32_t word;
                // Loads a full word even for a short last group, which StoredBytes counts in full.
                // memcpy puts no alignment demand on the row.
                std::memcpy(&word, in + i / 3 * 4, 4);
                out[i] = uint16_t((word >> (10 * (i % 3))) & 0x3FF);
            }
            return;
        case Storage::GigEPacked: {
            // Each sample keeps its top 8 bits in a byte of its own and its low bits (4 of 12, 2
            // of 10) in the middle byte they share, so `bits` must be at least 8.
            const unsigned low = bits - 8;
            const uint16_t mask = uint16_t(FullScale(low));
            size_t i = 0;
            for (; i + 1 < count; i += 2, in += 3) {
                out[i] = uint16_t((in[0] << low) | (in[1] & mask));
                out[i + 1] = uint16_t((in[2] << low) | ((in[1] >> 4) & mask));
            }
            // An odd last sample occupies two bytes, not three.
            if (i < count) out[i] = uint16_t((in[0] << low) | (in[1] & mask));
            return;
        }
    }
}

void PackRow(const uint16_t* in, Storage storage, unsigned bits, size_t count, uint8_t* out) {
    switch (storage) {
        case Storage::Bytes:
            for (size_t i = 0; i < count; ++i) out[i] = uint8_t(in[i]);
            return;
        // Words are copied unmasked, so the values must already fit `bits`.
        case Storage::Words: std::memcpy(out, in, count * 2); return;
        case Storage::LsbPacked: PackLsbGeneric(in, bits, count, out); return;
        case Storage::Triplets32:
            for (size_t word = 0; word * 3 < count; ++word) {
                uint32_t packed = 0;
                // Places past the end of the row stay zero in the last word.
                for (size_t k = 0; k < 3 && word * 3 + k < count; ++k)
                    packed |= uint32_t(in[word * 3 + k] & 0x3FF) << (10 * k);
                std::memcpy(out + 4 * word, &packed, 4);
            }
            return;
        case Storage::GigEPacked: {
            const unsigned low = bits - 8;
            const uint16_t mask = uint16_t(FullScale(low));
            size_t i = 0;
            for (; i + 1 < count; i += 2, out += 3) {
                out[0] = uint8_t(in[i] >> low);
                out[1] = uint8_t((in[i] & mask) | ((in[i + 1] & mask) << 4));
                out[2] = uint8_t(in[i + 1] >> low);
            }
            if (i < count) out[0] = uint8_t(in[i] >> low), out[1] = uint8_t(in[i] & mask);
            return;
        }
    }
}

CORVANE_CONVERT_KERNEL
void RescaleRow(const uint16_t* in, unsigned from, uint16_t* out, unsigned to, size_t count) {
    if (from == to) {
        // memmove because the two rows may overlap. The other branches also work in place when in
        // == out, since each sample is read before its own slot is written.
        if (in != out) std::memmove(out, in, count * 2);
    } else if (from < to) {
        if (from == 12 && to == 16) {
            for (size_t i = 0; i < count; ++i) out[i] = uint16_t((in[i] << 4) | (in[i] >> 8));
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = Widen(in[i], from, to);
        }
    } else {
        const uint16_t* table = NarrowingTable(from, to);
        for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
    }
}

CORVANE_CONVERT_KERNEL
void NarrowRow(const uint16_t* in, unsigned from, uint8_t* out, size_t count) {
    if (from <= 8) {
        for (size_t i = 0; i < count; ++i) out[i] = uint8_t(Widen(in[i], from, 8));
        return;
    }
    // For example 128 gives 65407 / 65535 = 0 and 129 gives 65662 / 65535 = 1, either side of the
    // halfway point 128.5.
    if (from == 16) {
        // round(v * 255 / 65535) = round(v / 257), exact in 32 bits.
        for (size_t i = 0; i < count; ++i) out[i] = uint8_t((uint32_t(in[i]) * 255 + 32767) / 65535);
        return;
    }
    const uint16_t* table = NarrowingTable(from, 8);
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t(table[in[i]]);
}

CORVANE_CONVERT_KERNEL
void WidenRow(const uint8_t* in, uint16_t* out, unsigned to, size_t count) {
    if (to == 16) {
        for (size_t i = 0; i < count; ++i) out[i] = uint16_t(in[i] * 257);
    } else if (to >= 8) {
        for (size_t i = 0; i < count; ++i) out[i] = Widen(in[i], 8, to);
    } else {
        // Fewer than 8 bits out is a narrowing, so it rounds through the table like the others.
        const uint16_t* table = NarrowingTable(8, to);
        for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
    }
}

void Unpack12pTo16(const uint8_t* in, size_t count, uint16_t* out) {
    Unpack12pWide(in, count / 2, out);
    // An odd count leaves one sample in two bytes after the last full triplet: with 5 samples
    // these are bytes 6 and 7.
    if (count & 1) {
        const uint16_t v = uint16_t(in[3 * (count / 2)] | ((in[3 * (count / 2) + 1] & 0xF) << 8));
        out[count - 1] = uint16_t((v << 4) | (v >> 8));
    }
}

}  // namespace Corvane::detail::convert
