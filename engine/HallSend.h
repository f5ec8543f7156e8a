#pragma once

#include "dsp/HallReverb.h"
#include "dsp/LinearSmoother.h"
#include "dsp/SampleDelay.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

#include <juce_dsp/juce_dsp.h>

namespace wrtx
{

/** The long hall: the voice joins the swell, and the sum goes through a 30 ms pre-delay into the
    hall at the send trim. Computed while the hall mix is heard, then until its tail has stayed
    quiet for a chunk. The hall mix moves here and is left in the chunk, sample by sample, for the
    output's crossfade. */
class HallSend
{
public:
    void prepare (const StageSetup& setup);
    void reset();

    /** The block's send trim, hall mix and length (the decay is set again only when the length
        moved). The first block after a reset lands on them at once, the hall counting as running. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** Empties the pre-delay (a switch in or out of LIVE). */
    void restart() noexcept { predelay.reset(); }

    /** Adds the voice path to the swell's two channels in place, and writes the hall's output
        and the hall mix of each sample. */
    void process (Chunk& chunk) noexcept;

private:
    void setSeconds (double seconds) noexcept;

    LinearSmoother trim, mix;
    double sampleRate = 48000.0;
    int maxBlock = 512;
    orveldsp::HallReverb hall;
    float lastDecay = -1.0f;
    SampleDelay predelay;
    int predelaySamples = 0;
    bool running = true;
    int idle = 0;
};

} // namespace wrtx
