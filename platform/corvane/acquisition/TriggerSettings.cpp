/*
 * Checks a complete set of trigger settings before use and throws at the first value out of range,
 * with the setting's name and value in the message. Each slot is checked whether or not its
 * trigger is on, so a bad value is refused even while it has no effect. The settings are only
 * read, and returning normally means that every check passed.
 */
#include "acquisition/TriggerSettings.h"

#include "core/Throw.h"

namespace Corvane::detail {

namespace {
constexpr double kMaxTriggerDelayUs = 1'000'000.0;
constexpr uint64_t kMaxBurstFrames = 255;
}  // namespace

void ValidateTriggers(const TriggerSettings& t) {
    for (const TriggerSlot& slot : t.slots) {
        // The enum's count is the exclusive upper end, so a number cast to the enum from outside
        // is caught on both sides.
        if (slot.source < TriggerSource_Software || slot.source >= NUM_TRIGGERSOURCE)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TriggerSource " << int(slot.source) << " is not a trigger source");
        if (slot.activation < TriggerActivation_LevelLow || slot.activation >= NUM_TRIGGERACTIVATION)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                          "TriggerActivation " << int(slot.activation) << " is not a trigger activation");
        if (slot.divider < 1 || slot.divider > kMaxBurstFrames || slot.multiplier < 1 || slot.multiplier > kMaxBurstFrames)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TriggerDivider " << slot.divider << " and TriggerMultiplier "
                                                                          << slot.multiplier << " must be in [1, "
                                                                          << kMaxBurstFrames << "]");
        // Written as a negated in-range test so that NaN, which fails both comparisons, is refused
        // too. Both ends, 0 and 1,000,000, pass.
        if (!(slot.delayUs >= 0.0 && slot.delayUs <= kMaxTriggerDelayUs))
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                          "TriggerDelay " << slot.delayUs << " us is out of range [0, " << kMaxTriggerDelayUs << "]");
    }
    if (t.burstFrameCount < 1 || t.burstFrameCount > kMaxBurstFrames)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "AcquisitionBurstFrameCount " << t.burstFrameCount
                                                                                  << " is out of range [1, " << kMaxBurstFrames << "]");
    if (t.exposureMode != ExposureMode_Timed && t.exposureMode != ExposureMode_TriggerWidth)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "ExposureMode " << int(t.exposureMode) << " is not Timed or TriggerWidth");
}

}  // namespace Corvane::detail
