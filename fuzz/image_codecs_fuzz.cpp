// Feeds arbitrary bytes to every image file reader (and the raw image record reader): each must
// either decode an image or throw Corvane::Exception, and never read or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Corvane/Exception.h"
#include "images/BinaryStream.h"
#include "images/ImageRecord.h"
#include "images/codecs/ImageCodecs.h"

using namespace Corvane;
using namespace Corvane::detail;

namespace {

// Small enough that a lying header cannot exhaust the fuzzer's memory.
const DecodeLimits kLimits{uint64_t(64) << 20};

template <class Read>
void Try(const Read& read) {
    try {
        ImagePtr image = read();
        if (image) (void)image->GetImageSize();
    } catch (const Exception&) {
        // A refused file is the expected outcome for most inputs.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const EncodedBytes file{data, size, "fuzz input"};
    for (auto* read : {ReadPng, ReadJpeg, ReadJpeg2000, ReadTiff, ReadBmp, ReadPnm})
        Try([&] { return read(file, kLimits); });
    Try([&] {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        BinaryReader reader(in, "fuzz input", size);
        return ReadImageRecord(reader);
    });
    return 0;
}
