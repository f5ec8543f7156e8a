#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/LinearSmoother.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"
#include "engine/LoudnessMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace wrtx
{

/** WHISPER's EQ: a 130 Hz high-pass, then five bands that take body out of the voice and put air
    in as the amount rises, with a loudness make-up that keeps the voice's short-term loudness (over
    300 ms, read every 10 ms) where it was before the bands.

    prepare and reset allocate (the loudness meters); setTargets and process are for the audio
    thread. */
class WhisperStage
{
public:
    void prepare (const StageSetup& setup);
    void reset();

    /** The block's EQ amount: the bands are designed again when it moved. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** The mono voice, in place. */
    void process (Chunk& chunk) noexcept;

private:
    /** Designs the five bands for an amount (0 .. 1.5), when it moved by 0.0001 or more. */
    void setAmount (float amount) noexcept;

    double sampleRate = 48000.0;
    int loudnessBlock = 480;

    juce::dsp::StateVariableTPTFilter<float> lowCut;
    // The framework's coefficients normalise each design; the cascade runs them.
    std::array<juce::dsp::IIR::Coefficients<float>, 5> bandDesigns;
    BiquadCascade<5> bands;
    float lastAmount = -1.0f;

    LoudnessMeter before, after;
    std::vector<float> beforeBlock, afterBlock;
    int position = 0;
    float makeupTarget = 1.0f;
    LinearSmoother makeup;

    static constexpr int snapInterval = 512;
    int sinceSnap = 0;
};

} // namespace wrtx
