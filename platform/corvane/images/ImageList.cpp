/*
 * Keeps images in the order they were added and finds or removes them by position or by pixel
 * format. Copying a list copies its ImagePtr entries. Add is the gate that refuses null images,
 * which Release relies on when it calls into each entry without a test.
 */
#include "Corvane/ImageList.h"

#include <algorithm>

#include "core/Throw.h"

namespace Corvane {

ImageList::ImageList() = default;
ImageList::ImageList(const ImageList& iface) = default;
ImageList& ImageList::operator=(const ImageList& other) = default;
ImageList::~ImageList() = default;

ImagePtr ImageList::operator[](unsigned int index) { return ImageList::GetByIndex(index); }

unsigned int ImageList::GetSize() const { return static_cast<unsigned int>(m_images.size()); }

ImagePtr ImageList::GetByIndex(unsigned int index) const {
    if (index >= m_images.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX,
                      "Image index " << index << " is out of range; the list holds " << m_images.size());
    return m_images[index];
}

ImagePtr ImageList::GetByPixelFormat(PixelFormatEnums pixelFormat) const {
    // The first match in list order wins; having none is an error, not a null result.
    for (const auto& image : m_images)
        if (image && image->GetPixelFormat() == pixelFormat) return image;
    CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE,
                  "No image of pixel format " << static_cast<int>(pixelFormat) << " in the list");
}

void ImageList::Clear() { m_images.clear(); }

void ImageList::RemoveByIndex(unsigned int index) {
    if (index >= m_images.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX,
                      "Image index " << index << " is out of range; the list holds " << m_images.size());
    m_images.erase(m_images.begin() + index);
}

void ImageList::RemoveByPixelFormat(PixelFormatEnums pixelFormat) {
    // Removes all matches, and finding none is not an error, unlike a bad index in RemoveByIndex.
    std::erase_if(m_images, [&](const ImagePtr& image) { return image && image->GetPixelFormat() == pixelFormat; });
}

void ImageList::Append(const ImageList& list) {
    // A vector must not insert a range of its own elements, since growing moves them. The copy
    // makes [A, B] into [A, B, A, B].
    if (&list == this) {
        const auto copy = m_images;
        m_images.insert(m_images.end(), copy.begin(), copy.end());
        return;
    }
    m_images.insert(m_images.end(), list.m_images.begin(), list.m_images.end());
}

void ImageList::Add(ImagePtr image) {
    if (!image) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "A null image cannot join an image list");
    m_images.push_back(std::move(image));
}

void ImageList::Release() {
    // Acts on the image itself, so other holders of it are affected too; Clear only drops the
    // list's entries.
    for (auto& image : m_images) image->Release();
    m_images.clear();
}

}  // namespace Corvane
