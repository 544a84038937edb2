// ImageList::Save and Load: every image of a list, pixels and metadata, in one file
// (layout in ImageFileFormats.md).
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Corvane/ImageList.h"
#include "core/Throw.h"
#include "images/ImageRecord.h"

namespace Corvane {

namespace {
constexpr char kListMagic[8] = {'C', 'V', 'I', 'M', 'G', 'L', 'S', 'T'};
constexpr uint32_t kListVersion = 1;

std::string RequireName(const char* filename) {
    if (filename == nullptr || *filename == '\0') CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
    return filename;
}
}  // namespace

void ImageList::Save(const char* filename) {
    const std::string name = RequireName(filename);
    // Written beside the target and renamed into place: a failed save never leaves half a file.
    const std::string partial = name + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << name << "' for writing");
        try {
            detail::BinaryWriter writer(out, name);
            writer.Bytes(kListMagic, sizeof kListMagic);
            writer.Put<uint32_t>(kListVersion);
            writer.Put<uint32_t>(static_cast<uint32_t>(m_images.size()));
            for (const auto& image : m_images) detail::WriteImageRecord(writer, *image.operator->());
            out.flush();
            if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << name << "' failed");
        } catch (...) {
            out.close();
            std::remove(partial.c_str());
            throw;
        }
    }
    if (std::rename(partial.c_str(), name.c_str()) != 0) {
        std::remove(partial.c_str());
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot replace '" << name << "'");
    }
}

ImageList ImageList::Load(const char* filename) {
    const std::string name = RequireName(filename);
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << name << "' for reading");
    const auto size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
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
    for (uint32_t i = 0; i < count; ++i) list.Add(detail::ReadImageRecord(reader));
    if (reader.Left() != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << name << "' is corrupt: " << reader.Left() << " bytes after the last image");
    return list;
}

}  // namespace Corvane
