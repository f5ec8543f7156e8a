/*
 * Replaces non-finite input samples with zero and splits the input into the dry pair, scaled by
 * the unmute gain, and the mono voice, scaled by INPUT. muteFor holds the dry gain at zero for a
 * count of samples, then fades it back in.
 */
#include "engine/InputStage.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

void InputStage::prepare (const StageSetup& setup)
{
    inputGain.reset (setup.samplesIn (StageSetup::rampSeconds));
    unmuteGain.reset (setup.samplesIn (StageSetup::fadeSeconds));
}

void InputStage::setTargets (const BlockTargets& targets, bool snap) noexcept
{
    if (snap)
    {
        inputGain.setCurrentAndTargetValue (targets.inputGain);
        unmuteGain.setCurrentAndTargetValue (1.0f);
        liveMute = 0;
    }
    else
    {
        inputGain.setTargetValue (targets.inputGain);
    }
}

void InputStage::muteFor (int samples) noexcept
{
    unmuteGain.setCurrentAndTargetValue (0.0f);
    // Forces at least one sample, so that even a zero-length mute ends by setting the unmute
    // target.
    liveMute = std::max (1, samples);
}

void InputStage::process (Chunk& c) noexcept
{
    for (int i = 0; i < c.n; ++i)
    {
        const auto xL = std::isfinite (c.left[i]) ? c.left[i] : 0.0f;
        // In mono the left sample stands in for the right, so the voice is just xL times the input
        // gain.
        const auto xR = c.right == nullptr ? xL : (std::isfinite (c.right[i]) ? c.right[i] : 0.0f);

        float g = 0.0f;
        // While the mute counts down, g stays 0 and the unmute smoother does not advance. On the
        // last muted sample the smoother is retargeted, so the fade starts with the next sample.
        if (liveMute > 0)
        {
            if (--liveMute == 0)
                unmuteGain.setTargetValue (1.0f);
        }
        else
        {
            g = unmuteGain.getNextValue();
        }

        c.dryL[i] = xL * g;
        c.dryR[i] = xR * g;
        // The voice is not muted by g; only the dry pair and the stored mute gain are.
        c.voice[i] = (xL + xR) * 0.5f * inputGain.getNextValue();
        c.mute[i] = g;
    }
    c.inputGain = inputGain.getCurrentValue();
}

} // namespace wrtx
