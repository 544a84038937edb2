/*
 * Picks the demosaicing routine for one band of rows and passes the mosaic, target and row range
 * through unchanged. The choice is made once per call, so no routine has to test the algorithm for
 * each pixel.
 */
#include "images/convert/Demosaic.h"

namespace Corvane::detail::convert {

void DemosaicRows(ColorProcessingAlgorithm algorithm, const Samples& mosaic, const ColorTarget& out, size_t begin,
                  size_t end) {
    switch (algorithm) {
        case NO_COLOR_PROCESSING: DemosaicRaw(mosaic, out, begin, end); return;
        case NEAREST_NEIGHBOR: DemosaicNearest(mosaic, out, begin, end, false); return;
        case NEAREST_NEIGHBOR_AVG: DemosaicNearest(mosaic, out, begin, end, true); return;
        case BILINEAR: DemosaicBilinear(mosaic, out, begin, end); return;
        // This and the three estimators below share one two-pass routine and differ only in how
        // green is estimated at red and blue sites.
        case EDGE_SENSING: DemosaicColorDifference(GreenEstimate::EdgeSensing, mosaic, out, begin, end); return;
        case DIRECTIONAL_FILTER: DemosaicColorDifference(GreenEstimate::Directional, mosaic, out, begin, end); return;
        case WEIGHTED_DIRECTIONAL_FILTER:
            DemosaicColorDifference(GreenEstimate::WeightedDirectional, mosaic, out, begin, end);
            return;
        case RIGOROUS: DemosaicColorDifference(GreenEstimate::Homogeneous, mosaic, out, begin, end); return;
        default:  // HQ_LINEAR, and IPP: the fastest high-quality path
            DemosaicHqLinear(mosaic, out, begin, end);
            return;
    }
}

}  // namespace Corvane::detail::convert
