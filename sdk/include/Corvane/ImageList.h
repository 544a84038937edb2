// Lists of images: multi-image deliveries, and a set of images saved as one file.
#pragma once

#include <vector>

#include "Corvane/ImagePtr.h"

namespace Corvane {

class ImageList;

class CORVANE_API IImageList {
public:
    virtual ~IImageList() {}
    virtual ImagePtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual ImagePtr GetByIndex(unsigned int index) const = 0;
    // The first image of that pixel format.
    virtual ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const = 0;
    virtual void Clear() = 0;
    virtual void RemoveByIndex(unsigned int index) = 0;
    // Removes every image of that pixel format.
    virtual void RemoveByPixelFormat(PixelFormatEnums pixelFormat) = 0;
    virtual void Append(const ImageList& list) = 0;
    virtual void Add(ImagePtr image) = 0;
    // Releases every image (acquired buffers go back to their streams) and empties the list.
    virtual void Release() = 0;
    // Writes every image, pixels and metadata, into one file that Load reads back.
    virtual void Save(const char* filename) = 0;

protected:
    IImageList() {}
};

class CORVANE_API ImageList : public IImageList {
public:
    ImageList();
    ImageList(const ImageList& iface);
    ImageList& operator=(const ImageList& other);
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
    static ImageList Load(const char* filename);

private:
    std::vector<ImagePtr> m_images;
};

}  // namespace Corvane
