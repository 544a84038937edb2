// How frames are started: per trigger (acquisition start, frame start, frame burst start)
// whether it is on, what signal fires it, on which edge or level, and after what delay;
// how many frames a burst holds; and whether the exposure is timed or lasts as long as the
// trigger signal is active.
#pragma once

#include <cstdint>

#include "Corvane/CameraDefs.h"

namespace Corvane::detail {

struct TriggerSlot {
    bool on = false;
    TriggerSourceEnums source = TriggerSource_Software;
    TriggerActivationEnums activation = TriggerActivation_RisingEdge;
    double delayUs = 0.0;
    uint64_t divider = 1;     // only every divider-th trigger starts frames
    uint64_t multiplier = 1;  // each trigger that does starts this many, one frame period apart
    // Off: a trigger while frames are pending is ignored; otherwise one such trigger is kept
    // and acted on when they are done.
    TriggerOverlapEnums overlap = TriggerOverlap_Off;

    bool operator==(const TriggerSlot&) const = default;
};

struct TriggerSettings {
    // Indexed by TriggerSelectorEnums.
    TriggerSlot slots[NUM_TRIGGERSELECTOR];
    uint64_t burstFrameCount = 1;
    ExposureModeEnums exposureMode = ExposureMode_Timed;

    const TriggerSlot& operator[](TriggerSelectorEnums selector) const { return slots[selector]; }
    TriggerSlot& operator[](TriggerSelectorEnums selector) { return slots[selector]; }
    // Frames wait for a frame-start or frame-burst-start trigger.
    bool FramesTriggered() const { return slots[TriggerSelector_FrameStart].on || slots[TriggerSelector_FrameBurstStart].on; }
    bool operator==(const TriggerSettings&) const = default;
};

// Throws CORVANE_ERR_INVALID_PARAMETER naming the setting out of range.
void ValidateTriggers(const TriggerSettings& settings);

}  // namespace Corvane::detail
