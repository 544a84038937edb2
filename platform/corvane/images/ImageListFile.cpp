// ImageList::Save and Load: every image of a list, pixels and metadata, in one file
// (layout in ImageFileFormats.md).
#include <algorithm>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <istream>

#include "Corvane/ImageList.h"
#include "core/Throw.h"
#include "images/ImageRecord.h"
#include "images/codecs/FileBytes.h"

namespace Corvane {

namespace {
// Differs from the raw image magic, so a single-image file is refused here and a list file is
// refused by Image::Load as RAW.
constexpr char kListMagic[8] = {'C', 'V', 'I', 'M', 'G', 'L', 'S', 'T'};
constexpr uint32_t kListVersion = 1;

// The test has to come before the return, which builds a std::string: doing that from a null
// pointer is undefined.
std::string RequireName(const char* filename) {
    if (filename == nullptr || *filename == '\0') CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
    return filename;
}
}  // namespace

void ImageList::Save(const char* filename) {
    // Written beside the target and renamed into place: a failed save never leaves half a file.
    detail::ReplacingFile file(RequireName(filename));
    detail::BinaryWriter writer(file);
    writer.Bytes(kListMagic, sizeof kListMagic);
    writer.Put<uint32_t>(kListVersion);
    // The count goes ahead of the records because Load uses it to know how many to read. An empty
    // list writes 0 and no records, and loads as an empty list.
    writer.Put<uint32_t>(static_cast<uint32_t>(m_images.size()));
    for (const auto& image : m_images) detail::WriteImageRecord(writer, *image.operator->());
    file.Commit();
}

ImageList ImageList::Load(const char* filename) {
    const std::string name = RequireName(filename);
    uint64_t size = 0;
    __gnu_cxx::stdio_filebuf<char> buffer(detail::OpenRegularFile(name, size), std::ios::in | std::ios::binary);
    std::istream in(&buffer);
    detail::BinaryReader reader(in, name, size);
    char magic[8];
    reader.Bytes(magic, sizeof magic);
    if (!std::equal(magic, magic + 8, kListMagic))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << name << "' is not an image list file of this SDK");
    const auto version = reader.Get<uint32_t>();
    if (version != kListVersion)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << name << "' has image list version " << version << "; this SDK reads "
                                          << kListVersion);
    const auto count = reader.Get<uint32_t>();
    ImageList list;
    // Records carry no index or total length; each starts where the one before it ended, so they
    // can only be read in order. Nothing is reserved from the count, which comes from the file.
    for (uint32_t i = 0; i < count; ++i) list.Add(detail::ReadImageRecord(reader));
    // Catches a count that is too low: a count of 2 in front of three records leaves the third
    // unread.
    if (reader.Left() != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << name << "' is corrupt: " << reader.Left() << " bytes after the last image");
    return list;
}

}  // namespace Corvane
