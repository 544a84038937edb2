// Options of the image utilities: scaling, data ranges, heat-map colours, polarization quadrants.
#pragma once

namespace Corvane {

class ImageUtility {
public:
    enum ImageScalingAlgorithm { NEAREST_NEIGHBOR };
    enum SourceDataRange { IMAGE_DATA_RANGE, ABSOLUTE_DATA_RANGE, IMAGE_MIN_ABSOLUTE_MAX, ABSOLUTE_MIN_IMAGE_MAX };
};

class ImageUtilityHeatmap {
public:
    enum HeatmapColor {
        HEATMAP_BLACK = 1,
        HEATMAP_BLUE,
        HEATMAP_CYAN,
        HEATMAP_GREEN,
        HEATMAP_YELLOW,
        HEATMAP_RED,
        HEATMAP_WHITE
    };
};

class ImageUtilityPolarization {
public:
    enum PolarizationQuadrant { QUADRANT_I0, QUADRANT_I45, QUADRANT_I90, QUADRANT_I135 };
};

}  // namespace Corvane
