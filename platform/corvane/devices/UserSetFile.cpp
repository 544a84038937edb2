/*
 * Converts user sets to their text file form and back, and decides which registers belong to one.
 * Writing walks the registers element by element, turns little-endian bytes into text and closes
 * the result with a checksum line. Reading verifies that checksum and the two header lines first,
 * then lays each setting line over a copy of the factory values, and hands the result over only
 * once the whole file has passed. Faults in a file come back as text for the caller to report.
 * Both directions identify a setting by the address of its slot in the camera's register table.
 */
#include "devices/UserSetFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Crc32.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

namespace {
// Compared as a whole line, format number included, so a file with another number is refused
// before any setting is read.
constexpr std::string_view kMagicLine = "CorvaneUserSet\t1";
constexpr std::string_view kModelKey = "Model\t";
constexpr std::string_view kCrcKey = "CRC32\t";

// An enumeration's power-up value is one of its entries; other integer registers have no names.
bool IsEnumeration(const Virtual::RegisterSlot& slot) { return !EnumSymbolic(slot.feature, slot.initialInt).empty(); }

// The last byte is the most significant, so the loop runs from the end: bytes 34 12 give 0x12,
// then 0x1234. Testing i before the decrement lets index 0 be read although i is unsigned.
uint64_t LoadLE(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// Keeps only the low count bytes: a 64-bit value goes into a 4-byte register as its low 32 bits,
// whatever the host's byte order.
void StoreLE(uint8_t* bytes, size_t count, uint64_t value) {
    for (size_t i = 0; i < count; ++i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

void AppendElement(std::string& out, const Virtual::RegisterSlot& slot, const uint8_t* element) {
    const uint64_t raw = LoadLE(element, slot.length);
    if (slot.kind == Virtual::SlotKind::Float) {
        const double value = slot.length == 4 ? double(std::bit_cast<float>(static_cast<uint32_t>(raw)))
                                              : std::bit_cast<double>(raw);
        // The longest finite result has 24 characters, as in -2.2250738585072014e-308, so the text
        // is never cut.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        out += text;
        return;
    }
    // Eight-byte registers are signed, so eight FF bytes read as -1; shorter ones are
    // zero-extended and never come out negative.
    const int64_t value = slot.length == 8 ? static_cast<int64_t>(raw) : static_cast<int64_t>(raw & 0xFFFFFFFFu);
    if (IsEnumeration(slot)) {
        const std::string_view name = EnumSymbolic(slot.feature, value);
        if (!name.empty()) {
            out += name;
            return;
        }
    }
    out += std::to_string(value);
}

// "'<value>' <what>": built by appending (GCC 12 warns falsely about "'" + std::string).
std::string Quoted(std::string_view value, std::string_view what) {
    std::string out;
    out.append("'").append(value).append("' ").append(what);
    return out;
}

// Fills one element's bytes from its text; returns what is wrong, or "".
std::string ParseElement(const Virtual::RegisterSlot& slot, std::string_view text, uint8_t* element) {
    const std::string where = std::string(" for ") + slot.feature;
    if (slot.kind == Virtual::SlotKind::Float) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so the end is compared too:
        // "1.5x" would otherwise pass as 1.5. It also accepts "inf" and "nan", which isfinite
        // turns away.
        if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
            return Quoted(text, "is not a finite number") + where;
        // A 4-byte float was widened to double for printing, so narrowing it here restores the
        // same bits: 0.1f is written as 0.10000000149011612 and reads back as 0.1f.
        StoreLE(element, slot.length,
                slot.length == 4 ? std::bit_cast<uint32_t>(static_cast<float>(value)) : std::bit_cast<uint64_t>(value));
        return {};
    }
    if (IsEnumeration(slot)) {
        const auto value = EnumDeviceValue(slot.feature, text);
        if (!value) return Quoted(text, "is no entry") + where;
        StoreLE(element, slot.length, static_cast<uint64_t>(*value));
        return {};
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return Quoted(text, "is not an integer") + where;
    // Four-byte registers that are not enumerations hold booleans.
    if (slot.length == 4 && value != 0 && value != 1) return Quoted(text, "is not 0 or 1") + where;
    StoreLE(element, slot.length, static_cast<uint64_t>(value));
    return {};
}

// Built once, on first use, and kept for the life of the process. The keys are views of the
// table's own feature names and the values point into the table, so neither is copied.
const std::unordered_map<std::string_view, const Virtual::RegisterSlot*>& UserSetRegisters() {
    static const auto* registers = [] {
        auto* map = new std::unordered_map<std::string_view, const Virtual::RegisterSlot*>();
        for (const auto& slot : Virtual::kVirtualCameraRegisters)
            if (IsUserSetRegister(slot)) map->emplace(slot.feature, &slot);
        return map;
    }();
    return *registers;
}
}  // namespace

// The UserSet* features stay out because loading a set would otherwise change the selector that
// chose it, or UserSetDefault, which names the set applied at power-up.
bool IsUserSetRegister(const Virtual::RegisterSlot& slot) {
    return slot.access == Virtual::SlotAccess::RW && std::string_view(slot.feature).rfind("UserSet", 0) != 0 &&
           (slot.kind == Virtual::SlotKind::Int || slot.kind == Virtual::SlotKind::Float);
}

std::string FormatUserSet(const UserSetValues& values, const std::string& modelName) {
    std::string out;
    out.append(kMagicLine).append("\n").append(kModelKey).append(modelName).append("\n");
    for (const SavedRegister& saved : values) {
        const Virtual::RegisterSlot& slot = *saved.slot;
        out.append(slot.feature).append("\t");
        // Elements lie stride bytes apart in the saved bytes, while only the first length bytes of
        // each carry the value.
        for (uint32_t element = 0; element < slot.count; ++element) {
            if (element > 0) out += ' ';
            AppendElement(out, slot, saved.bytes.data() + size_t(element) * slot.stride);
        }
        out += '\n';
    }
    return WithChecksum(std::move(out));
}

std::string WithChecksum(std::string body) {
    char crc[16];
    // Padded to eight digits because ParseUserSet accepts no other length: 0xabc becomes 00000abc.
    std::snprintf(crc, sizeof crc, "%08x", Crc32(body.data(), body.size()));
    body.append(kCrcKey).append(crc).append("\n");
    return body;
}

std::string ParseUserSet(std::span<const uint8_t> file, const std::string& modelName, const UserSetValues& factory,
                         UserSetValues& out) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (text.empty() || text.back() != '\n') return "the file is empty or does not end with a line break";
    // The checksum line closes the file; it covers everything before it.
    const size_t crcLine = text.rfind('\n', text.size() - 2) + 1;  // npos + 1 == 0: a single line
    // Leaves out the final line break. With a two-byte body and a 15-byte checksum line, the file
    // has 17 bytes, crcLine is 2 and 14 characters remain: the 6 of the key and 8 digits.
    const std::string_view crcText = text.substr(crcLine, text.size() - 1 - crcLine);
    if (!crcText.starts_with(kCrcKey) || crcText.size() != kCrcKey.size() + 8)
        return "the file does not close with its CRC32 line (truncated?)";
    uint32_t expected = 0;
    const char* digits = crcText.data() + kCrcKey.size();
    auto [end, error] = std::from_chars(digits, digits + 8, expected, 16);
    if (error != std::errc{} || end != digits + 8) return "the CRC32 line holds no 8-digit hexadecimal number";
    // Checked before any content is interpreted, so a damaged file is reported as corrupt and not
    // as a misleading fault in one of its lines.
    if (Crc32(text.data(), crcLine) != expected) return "the file is corrupt (its CRC32 does not match)";

    std::string_view body = text.substr(0, crcLine);
    // Needs a body that is not empty. The body ends just after a line break, so while characters
    // remain the search succeeds; callers test for empty first.
    auto nextLine = [&body]() {
        const size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        return line;
    };
    if (body.empty() || nextLine() != kMagicLine) return "it is not a user-set file of format version 1";
    if (body.empty()) return "the model line is missing";
    const std::string_view model = nextLine();
    if (!model.starts_with(kModelKey)) return "the model line is missing";
    if (model.substr(kModelKey.size()) != modelName)
        return "it was saved by a camera of model " + Quoted(model.substr(kModelKey.size()), "(this camera: ") +
               modelName + ")";

    const auto& registers = UserSetRegisters();
    std::unordered_map<const Virtual::RegisterSlot*, size_t> position;
    // Slot addresses serve as keys, which works because the factory values point into the same
    // register table as UserSetRegisters.
    for (size_t i = 0; i < factory.size(); ++i) position.emplace(factory[i].slot, i);
    // Starting from the factory values gives settings the file leaves out their value, and also
    // fills any gap bytes between elements.
    UserSetValues values = factory;
    std::unordered_set<const Virtual::RegisterSlot*> seen;
    while (!body.empty()) {
        const std::string_view line = nextLine();
        const size_t tab = line.find('\t');
        const std::string_view name = line.substr(0, tab);
        auto it = registers.find(name);
        // A name must be both a user-set register and present in the factory values; this also
        // guarantees that the position lookup below finds an entry.
        if (it == registers.end() || !position.count(it->second))
            return Quoted(name, "is no setting of this camera's user sets");
        const Virtual::RegisterSlot& slot = *it->second;
        if (tab == std::string_view::npos) return "no value for " + std::string(name);
        // A repeated setting is refused, so the order of lines never decides which value wins.
        if (!seen.insert(&slot).second) return std::string(name) + " appears twice";
        std::vector<uint8_t>& bytes = values[position[&slot]].bytes;
        std::string_view rest = line.substr(tab + 1);
        for (uint32_t element = 0; element < slot.count; ++element) {
            const size_t space = rest.find(' ');
            // A space must follow every element except the last. For three elements, "1 2" fails
            // at the second, where the space is missing, and "1 2 3 4" at the third, where one is
            // left over.
            if (rest.empty() || (space == std::string_view::npos) != (element + 1 == slot.count))
                return std::string(name) + " needs " + std::to_string(slot.count) + " value(s) separated by spaces";
            const std::string fault =
                ParseElement(slot, rest.substr(0, space), bytes.data() + size_t(element) * slot.stride);
            if (!fault.empty()) return fault;
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
        }
    }
    // The only write to out, reached after every line has passed, so a failed parse leaves the
    // caller's values alone.
    out = std::move(values);
    return {};
}

}  // namespace Corvane::detail
