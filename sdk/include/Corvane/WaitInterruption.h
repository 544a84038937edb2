// Lets the host program end the SDK's blocking waits early (an interpreter answering Ctrl-C).
#pragma once

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

// Asked on the waiting thread, with no SDK lock held, at least every 20 ms while a blocking
// wait (GetNextImage, GetNextImageSync) has nothing to return. Returning true ends that wait at
// once with CORVANE_ERR_ABORT; the stream keeps running and nothing is lost (an image that
// arrives meanwhile is there for the next call). It must not call into the SDK.
using WaitInterruptCheck = bool (*)();

// Installs the check for the whole process (nullptr removes it). Without one, waits block until
// their image or timeout, as usual.
CORVANE_API void SetWaitInterruptCheck(WaitInterruptCheck check) noexcept;

}  // namespace Corvane
