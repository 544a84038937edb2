// The image utilities: static functions of the SDK's utility classes (normalisation and
// scaling, colour correction, heat maps, polarisation) and the colour-correction settings.
// The classes themselves (with their option constants) were read with the late constants;
// their functions are declared here, where images are known, and call the SDK's own.
%{
#include "Corvane/ImageUtilityDefs.h"
#include "Corvane/ImageUtilityCCM.h"
%}

// The custom matrix crosses as text.
%naturalvar Corvane::CCMSettings::CustomCCMCode;
%include "Corvane/ImageUtilityCCM.h"

// (src, min, max, X) cannot tell a pixel format from a source range (both ints): overload
// resolution takes X as the destination format; (src, min, max, srcDataRange) is reached as
// (src, min, max, format, srcDataRange).

%extend Corvane::ImageUtility {
  static Corvane::ImagePtr CreateNormalized(Corvane::ImagePtr const& src, Corvane::PixelFormatEnums destPixelFormat,
      Corvane::ImageUtility::SourceDataRange srcDataRange = Corvane::ImageUtility::IMAGE_DATA_RANGE) {
    return Corvane::ImageUtility::CreateNormalized(src, destPixelFormat, srcDataRange);
  }
  static Corvane::ImagePtr CreateNormalized(Corvane::ImagePtr const& src, double min, double max,
      Corvane::ImageUtility::SourceDataRange srcDataRange = Corvane::ImageUtility::IMAGE_DATA_RANGE) {
    return Corvane::ImageUtility::CreateNormalized(src, min, max, srcDataRange);
  }
  static Corvane::ImagePtr CreateNormalized(Corvane::ImagePtr const& src, double min, double max,
      Corvane::PixelFormatEnums destPixelFormat,
      Corvane::ImageUtility::SourceDataRange srcDataRange = Corvane::ImageUtility::IMAGE_DATA_RANGE) {
    return Corvane::ImageUtility::CreateNormalized(src, min, max, destPixelFormat, srcDataRange);
  }
  static void CreateNormalized(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest,
      Corvane::ImageUtility::SourceDataRange srcDataRange = Corvane::ImageUtility::IMAGE_DATA_RANGE) {
    Corvane::ImageUtility::CreateNormalized(src, dest, srcDataRange);
  }
  static void CreateNormalized(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest, double min, double max,
      Corvane::ImageUtility::SourceDataRange srcDataRange = Corvane::ImageUtility::IMAGE_DATA_RANGE) {
    Corvane::ImageUtility::CreateNormalized(src, dest, min, max, srcDataRange);
  }
  static Corvane::ImagePtr CreateScaled(Corvane::ImagePtr const& src,
      Corvane::ImageUtility::ImageScalingAlgorithm scalingAlg, double scalingFactor) {
    return Corvane::ImageUtility::CreateScaled(src, scalingAlg, scalingFactor);
  }
  static void CreateScaled(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest,
      Corvane::ImageUtility::ImageScalingAlgorithm scalingAlg, double scalingFactor) {
    Corvane::ImageUtility::CreateScaled(src, dest, scalingAlg, scalingFactor);
  }
}

%extend Corvane::ImageUtilityHeatmap {
  static Corvane::ImagePtr CreateHeatmap(Corvane::ImagePtr const& src) {
    return Corvane::ImageUtilityHeatmap::CreateHeatmap(src);
  }
  static void CreateHeatmap(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest) {
    Corvane::ImageUtilityHeatmap::CreateHeatmap(src, dest);
  }
  static void SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue) {
    Corvane::ImageUtilityHeatmap::SetHeatmapRange(newLowValue, newHighValue);
  }
  static void GetHeatmapRange(unsigned int* currentLowValue, unsigned int* currentHighValue) {
    Corvane::ImageUtilityHeatmap::GetHeatmapRange(currentLowValue, currentHighValue);
  }
  static void SetHeatmapColorGradient(Corvane::ImageUtilityHeatmap::HeatmapColor newLowColor,
                                      Corvane::ImageUtilityHeatmap::HeatmapColor newHighColor) {
    Corvane::ImageUtilityHeatmap::SetHeatmapColorGradient(newLowColor, newHighColor);
  }
  static void GetHeatmapColorGradient(Corvane::ImageUtilityHeatmap::HeatmapColor* currentLowColor,
                                      Corvane::ImageUtilityHeatmap::HeatmapColor* currentHighColor) {
    Corvane::ImageUtilityHeatmap::GetHeatmapColorGradient(currentLowColor, currentHighColor);
  }
}

%define TERVOLO_POLARISATION(Name)
  static Corvane::ImagePtr Name(Corvane::ImagePtr const& src,
                                Corvane::ColorProcessingAlgorithm colorProcessingAlg = Corvane::DEFAULT) {
    return Corvane::ImageUtilityPolarization::Name(src, colorProcessingAlg);
  }
  static void Name(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest,
                   Corvane::ColorProcessingAlgorithm colorProcessingAlg = Corvane::DEFAULT) {
    Corvane::ImageUtilityPolarization::Name(src, dest, colorProcessingAlg);
  }
%enddef

%extend Corvane::ImageUtilityPolarization {
  TERVOLO_POLARISATION(CreateAolp)
  TERVOLO_POLARISATION(CreateDolp)
  TERVOLO_POLARISATION(CreateStokesS0)
  TERVOLO_POLARISATION(CreateStokesS1)
  TERVOLO_POLARISATION(CreateStokesS2)
  static Corvane::ImagePtr CreateGlareReduced(Corvane::ImagePtr const& src) {
    return Corvane::ImageUtilityPolarization::CreateGlareReduced(src);
  }
  static void CreateGlareReduced(Corvane::ImagePtr const& src, Corvane::ImagePtr& dest) {
    Corvane::ImageUtilityPolarization::CreateGlareReduced(src, dest);
  }
  static Corvane::ImagePtr ExtractPolarQuadrant(Corvane::ImagePtr const& src,
      Corvane::ImageUtilityPolarization::PolarizationQuadrant desiredQuadrant) {
    return Corvane::ImageUtilityPolarization::ExtractPolarQuadrant(src, desiredQuadrant);
  }
  static void ExtractPolarQuadrant(Corvane::ImagePtr const& src, Corvane::ImagePtr& destQuadImage,
      Corvane::ImageUtilityPolarization::PolarizationQuadrant desiredQuadrant) {
    Corvane::ImageUtilityPolarization::ExtractPolarQuadrant(src, destQuadImage, desiredQuadrant);
  }
}
