/*
 * Cuts the half-size image of one polariser angle out of a polarised sensor's mosaic.
 * ExtractQuadrant checks the source, unpacks the rows that hold the angle, keeps every second
 * sample and builds the result in a scratch image, which is copied to the destination at the end.
 * QuadrantFormat picks the output format and so also refuses sources that are not polarised.
 */
#include "images/convert/PolarizedViews.h"

#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/convert/ConvertFormat.h"
#include "images/convert/SampleKernels.h"

namespace Corvane::detail::convert {

PixelFormatEnums QuadrantFormat(PixelFormatEnums polarised) {
    switch (polarised) {
        case PixelFormat_Polarized8: return PixelFormat_Mono8;
        case PixelFormat_Polarized10p: return PixelFormat_Mono10;
        case PixelFormat_Polarized12p: return PixelFormat_Mono12;
        case PixelFormat_Polarized16: return PixelFormat_Mono16;
        case PixelFormat_BayerRGPolarized8: return PixelFormat_BayerRG8;
        case PixelFormat_BayerRGPolarized10p: return PixelFormat_BayerRG10;
        case PixelFormat_BayerRGPolarized12p: return PixelFormat_BayerRG12;
        case PixelFormat_BayerRGPolarized16: return PixelFormat_BayerRG16;
        default:
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                          PixelFormatInfoOf(polarised).name << " is not a polarised format; it has no quadrants");
    }
}

void ExtractQuadrant(const IImage& source, Image& destination, PolarizationAngle angle) {
    const PixelView view = source.ViewPixels();
    const PixelFormatEnums format = QuadrantFormat(view.pixelFormat);
    if (int(angle) < 0 || int(angle) > 3)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Polarisation quadrant " << int(angle) << " does not exist");
    const ConvertFormat from = ClassifyFormat(view.pixelFormat);
    const size_t rowBytes = PackedRowBytes(PixelFormatInfoOf(view.pixelFormat), view.width);
    if (view.height > 0 && (view.data == nullptr || view.stride < rowBytes ||
                            view.imageSize < view.stride * (view.height - 1) + rowBytes))
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The polarised image holds fewer bytes than its size needs");
    // Position of the angle within its 2 x 2 block.
    static constexpr size_t kColumn[4] = {1, 1, 0, 0}, kRow[4] = {1, 0, 0, 1};
    // I45 gives column 1 and row 0, the upper right sample of each block; output pixel (3, 2) then
    // comes from source column 7, row 4.
    const size_t qx = kColumn[int(angle)], qy = kRow[int(angle)];
    // Halving rounds down, so an odd last row or column is left out and 2 * y + qy stays below the
    // source height.
    const size_t width = view.width / 2, height = view.height / 2;
    ImagePtr scratch = Image::Create();
    scratch->ResetImage(width, height, 0, 0, format);
    const PixelView target = scratch->ViewPixels();
    uint8_t* out = const_cast<uint8_t*>(target.data);
    std::vector<uint16_t> row(view.width);
    for (size_t y = 0; y < height; ++y) {
        UnpackRow(view.data + (2 * y + qy) * view.stride, from.storage, from.bits, view.width, row.data());
        uint8_t* line = out + y * target.stride;
        for (size_t x = 0; x < width; ++x) {
            const uint16_t v = row[2 * x + qx];
            // Depths above 8 bits fill two bytes per sample, with the value unscaled.
            if (from.bits == 8) line[x] = uint8_t(v);
            else std::memcpy(line + 2 * x, &v, 2);
        }
    }
    // Copied only when complete, so the source has been read in full before the destination
    // changes, even if both are the same image.
    destination.DeepCopy(scratch);
}

}  // namespace Corvane::detail::convert
