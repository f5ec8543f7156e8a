#pragma once

#include "dsp/GateEngine.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

#include <array>

namespace wrtx
{

/** The gate in front of the voice chain: closes under -55 dB with a 100 ms release, over the
    whole voice, in pieces of 32 samples (the gate's own control rate). Its settings are applied
    once per reset; process is for the audio thread. */
class GateStage
{
public:
    void prepare (const StageSetup& setup);
    void reset() noexcept;

    /** The mono voice, in place. */
    void process (Chunk& chunk) noexcept;

    static constexpr int piece = 32;

private:
    double sampleRate = 48000.0;
    drgate::Engine gate;
    std::array<std::array<double, piece>, 2> in {}, out {};
};

} // namespace wrtx
