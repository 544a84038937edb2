// The one place a provider is registered: a new transport adds its folder and one line here.
#include "providers/Providers.h"

#include "providers/virtual/VirtualProvider.h"

namespace Corvane::detail {

const std::vector<CameraProvider*>& Providers() {
    // Never destroyed: cameras and interfaces they made may be held until the process ends.
    static const auto* providers = new std::vector<CameraProvider*>{
        new VirtualProvider(),
    };
    return *providers;
}

}  // namespace Corvane::detail
