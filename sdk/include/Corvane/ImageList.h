// Lists of images: multi-image deliveries, and a set of images saved as one file.
#pragma once

#include <vector>

#include "Corvane/ImagePtr.h"

namespace Corvane {

class ImageList;

class CORVANE_API IImageList {
public:
    // Drops the list's references; images held elsewhere stay.
    virtual ~IImageList() {}
    // The image at index (Python: list[index]).
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual ImagePtr operator[](unsigned int index) = 0;
    // Number of images in the list.
    virtual unsigned int GetSize() const = 0;
    // The image at index, from 0 to GetSize() - 1.
    // @param index  Position in the list.
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual ImagePtr GetByIndex(unsigned int index) const = 0;
    // The first image of that pixel format.
    // @param pixelFormat  A PixelFormat_ constant.
    // @throws CORVANE_ERR_NOT_AVAILABLE when no image of the list has it.
    virtual ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const = 0;
    // Empties the list without releasing the images.
    virtual void Clear() = 0;
    // Removes the image at index from the list.
    // @param index  Position in the list.
    // @throws CORVANE_ERR_INVALID_INDEX for an index at or beyond GetSize().
    virtual void RemoveByIndex(unsigned int index) = 0;
    // Removes every image of that pixel format.
    // @param pixelFormat  A PixelFormat_ constant.
    virtual void RemoveByPixelFormat(PixelFormatEnums pixelFormat) = 0;
    // Adds the images of another list at the end.
    // @param list  The images to add.
    virtual void Append(const ImageList& list) = 0;
    // Adds one image at the end.
    // @param image  The image.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a null image.
    virtual void Add(ImagePtr image) = 0;
    // Releases every image (acquired buffers go back to their streams) and empties the list.
    virtual void Release() = 0;
    // Writes every image, pixels and metadata, into one file that Load() reads back.
    // @param filename  Path of the file.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an empty name; CORVANE_ERR_IO when it cannot be
    //     written.
    virtual void Save(const char* filename) = 0;

protected:
    // An empty list.
    IImageList() {}
};

class CORVANE_API ImageList : public IImageList {
public:
    // An empty list.
    ImageList();
    // A second list of the same images.
    ImageList(const ImageList& iface);
    // Makes this list hold the images of other.
    ImageList& operator=(const ImageList& other);
    // Drops the list's references to its images.
    ~ImageList() override;

    ImagePtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    ImagePtr GetByIndex(unsigned int index) const override;
    ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const override;
    void Clear() override;
    void RemoveByIndex(unsigned int index) override;
    void RemoveByPixelFormat(PixelFormatEnums pixelFormat) override;
    void Append(const ImageList& list) override;
    void Add(ImagePtr image) override;
    void Release() override;
    void Save(const char* filename) override;
    // Reads a file written by Save().
    // @param filename  Path of the file.
    // @throws CORVANE_ERR_IO when it cannot be read; CORVANE_ERR_INVALID_PARAMETER for a file of
    //     another
    //     kind or a damaged one.
    // @return The images, in the order they were saved.
    static ImageList Load(const char* filename);

private:
    std::vector<ImagePtr> m_images;
};

}  // namespace Corvane
