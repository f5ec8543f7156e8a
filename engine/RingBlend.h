#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/airwindows/Effect.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

#include <memory>
#include <vector>

namespace wrtx
{

/** RESTLESS's buzz: the ring modulator blended into the voice by the ring mix, with the blend's
    power kept near constant. Computed only while the mix is heard. */
class RingBlend
{
public:
    RingBlend();

    void prepare (const StageSetup& setup);
    void reset() noexcept;

    /** The block's ring mix: RESTLESS's share, 0 for the other types. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;
    float mixNow() const noexcept { return mix.getCurrentValue(); }

    /** The voice path, in place. */
    void process (Chunk& chunk) noexcept;

private:
    LinearSmoother mix;
    std::unique_ptr<orvelworks::airwindows::Effect> ring;
    std::vector<float> ringL, ringR;
};

} // namespace wrtx
