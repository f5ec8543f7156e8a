#pragma once

#include "dsp/HallReverb.h"
#include "dsp/LinearSmoother.h"
#include "dsp/SampleDelay.h"

#include <juce_dsp/juce_dsp.h>

namespace wrtx
{

/** The long hall: the voice joins the swell, and the sum goes through a 30 ms pre-delay into the
    hall at the send trim. Computed while the hall mix is heard, then until its tail has stayed
    quiet for a chunk. The two smoothers are the engine's (they are watched there). */
class HallSend
{
public:
    HallSend (LinearSmoother& trimSmoother, LinearSmoother& mixSmoother) : trim (trimSmoother), mix (mixSmoother) {}

    void prepare (double sampleRate, int maxBlock);
    void reset();

    /** The hall's length in seconds for this block; the decay is set again only when it moved. */
    void setSeconds (double seconds) noexcept;

    /** Lands on the first block's settings: the hall counts as running. */
    void snap() noexcept;

    /** Empties the pre-delay (a switch in or out of LIVE). */
    void restart() noexcept { predelay.reset(); }

    /** Adds the voice to the swell's two channels in place, and writes the hall's output. */
    void process (const float* voice, float* swellL, float* swellR, float* hallL, float* hallR, int n) noexcept;

private:
    LinearSmoother& trim;
    LinearSmoother& mix;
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
