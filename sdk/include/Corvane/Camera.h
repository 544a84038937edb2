// A camera with named access to its standard features. The members refer to the nodes of
// the camera's node map from Init() until DeInit(); before, after, or for a feature the
// camera lacks, a member refers to no node (access mode NI, reading it raises an error).
#pragma once

#include <memory>

#include "Corvane/CameraBase.h"
#include "Corvane/CameraDefs.h"
#include "Corvane/GenApi/GenApi.h"
#include "Corvane/GenApi/IEnumerationT.h"

namespace Corvane {

namespace detail {
struct CameraNodes;
}

class CORVANE_API Camera : public CameraBase {
#ifndef SWIG
    std::shared_ptr<detail::CameraNodes> m_nodes;  // first: the members below refer into it
#endif
public:
    ~Camera() override;
    void Init() override;
    void DeInit() override;
#ifndef SWIG
    explicit Camera(std::shared_ptr<detail::CameraDevice> device);
#endif

    // The feature list comes last: nothing may follow it in the class.

#define CORVANE_FEATURE(Interface, Name) GenApi::Interface& Name;
#define CORVANE_ENUM_FEATURE(Name, EnumType) GenApi::IEnumerationT<EnumType>& Name;
#ifdef SWIG
%include "Corvane/CameraFeatures.inc"
#else
#include "Corvane/CameraFeatures.inc"
#endif
};

}  // namespace Corvane
