#pragma once

#include "dsp/LinearSmoother.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

namespace wrtx
{

/** The input, cleaned of non-finite samples: the dry pair (muted for a moment after a live switch,
    then faded back in over 10 ms) and the voice, its mono sum at INPUT. */
class InputStage
{
public:
    void prepare (const StageSetup& setup);
    void reset() noexcept {}

    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** Mutes the input for `samples` (a live switch: until the breath layer's aligned voice has
        passed), then fades it back in. */
    void muteFor (int samples) noexcept;

    void process (Chunk& chunk) noexcept;

private:
    LinearSmoother inputGain, unmuteGain;
    int liveMute = 0;
};

} // namespace wrtx
