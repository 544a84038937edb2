// Settings of each image file format, passed to IImage::Save. Plain records whose
// constructors set the SDK's defaults; `reserved` is kept zero for later use.
#pragma once

namespace Corvane {

struct PNGOption {
    // Whether the file is interlaced (Adam7).
    bool interlaced;                 // Adam7
    // zlib compression level, 0 (none) to 9 (smallest file).
    unsigned int compressionLevel;   // zlib level 0 (none) to 9 (smallest)
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // Not interlaced, compression level 6.
    PNGOption() : interlaced(false), compressionLevel(6), reserved() {}
};

struct PPMOption {
    // Whether the samples are binary; false writes them as plain text.
    bool binaryFile;                 // false: plain text samples
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // Binary samples.
    PPMOption() : binaryFile(true), reserved() {}
};

struct PGMOption {
    // Whether the samples are binary; false writes them as plain text.
    bool binaryFile;                 // false: plain text samples
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // Binary samples.
    PGMOption() : binaryFile(true), reserved() {}
};

struct TIFFOption {
    enum CompressionMethod {
        NONE = 1,
        PACKBITS,
        DEFLATE,
        ADOBE_DEFLATE,
        CCITTFAX3,  // 1-bit images only
        CCITTFAX4,  // 1-bit images only
        LZW,
        JPEG        // 8-bit grey or colour only
    };
    // How the pixels are compressed (LZW by default).
    CompressionMethod compression;
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // LZW compression.
    TIFFOption() : compression(LZW), reserved() {}
};

struct JPEGOption {
    // Whether the file is progressive (refines in passes).
    bool progressive;
    // Quality, 1 (smallest file) to 100 (best image).
    unsigned int quality;            // 1 to 100
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // Baseline, quality 75.
    JPEGOption() : progressive(false), quality(75), reserved() {}
};

struct JPG2Option {
    // 1 to 99: the file keeps about this percentage of the raw pixel bytes (16: about 6:1);
    // 100 or more: lossless.
    unsigned int quality;
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // About 6:1 compression (quality 16).
    JPG2Option() : quality(16), reserved() {}
};

struct BMPOption {
    // Whether grey images are written as 8 bits with a grey palette.
    bool indexedColor_8bit;          // grey images as 8 bits with a grey palette
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // Grey images as 24-bit colour.
    BMPOption() : indexedColor_8bit(false), reserved() {}
};

// Settings of the SDK's own compressed image format (none yet).
struct CIOption {
    // Kept zero; for later settings.
    unsigned int reserved[16];
    // No settings yet.
    CIOption() : reserved() {}
};

}  // namespace Corvane
