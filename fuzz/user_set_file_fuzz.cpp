// A user-set file from untrusted bytes, as a program writes it to the camera: taken as it is
// and, so that the checksum lets the content through, as a body closed by its right checksum;
// what is accepted must survive being written out and read again.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "FuzzInput.h"
#include "devices/UserSetFile.h"

namespace {
const Corvane::detail::UserSetValues& Factory() {
    static const auto* values = [] {
        auto* v = new Corvane::detail::UserSetValues();
        // The power-up values, as a new camera's registers hold them.
        for (const auto& slot : Corvane::Virtual::kVirtualCameraRegisters) {
            if (!Corvane::detail::IsUserSetRegister(slot)) continue;
            std::vector<uint8_t> bytes(size_t(slot.stride) * (slot.count - 1) + slot.length);
            const uint64_t value = slot.kind == Corvane::Virtual::SlotKind::Float
                                       ? std::bit_cast<uint64_t>(slot.initialFloat)
                                       : static_cast<uint64_t>(slot.initialInt);
            for (uint32_t element = 0; element < slot.count; ++element)
                for (uint32_t i = 0; i < slot.length; ++i)
                    bytes[size_t(element) * slot.stride + i] = static_cast<uint8_t>(value >> (8 * i));
            v->push_back({&slot, std::move(bytes)});
        }
        return v;
    }();
    return *values;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string model = "Fuzz Camera";
    Corvane::detail::UserSetValues out;
    fuzz::Refusable([&] { (void)Corvane::detail::ParseUserSet({data, size}, model, Factory(), out); });
    const std::string closed =
        Corvane::detail::WithChecksum(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::Refusable([&] {
        auto bytes = [](const std::string& text) {
            return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        };
        if (!Corvane::detail::ParseUserSet(bytes(closed), model, Factory(), out).empty()) return;
        // What is accepted is written back in a form that reads the same.
        const std::string again = Corvane::detail::FormatUserSet(out, model);
        Corvane::detail::UserSetValues back;
        if (!Corvane::detail::ParseUserSet(bytes(again), model, Factory(), back).empty() ||
            Corvane::detail::FormatUserSet(back, model) != again)
            std::abort();
    });
    return 0;
}
