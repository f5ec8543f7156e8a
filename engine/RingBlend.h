#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/airwindows/Effect.h"

#include <memory>
#include <vector>

namespace wrtx
{

/** RESTLESS's buzz: the ring modulator blended into the voice by the ring mix, with the blend's
    power kept near constant. Computed only while the mix is heard. The mix's smoother is the
    engine's (it is watched there). */
class RingBlend
{
public:
    explicit RingBlend (LinearSmoother& mixSmoother);

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;

    /** The voice, in place. */
    void process (float* voice, int n) noexcept;

private:
    LinearSmoother& mix;
    std::unique_ptr<orvelworks::airwindows::Effect> ring;
    std::vector<float> ringL, ringR;
};

} // namespace wrtx
