#pragma once

#include "dsp/SampleDelay.h"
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

/** The end of the chain: the swell and the hall crossfaded by the hall mix make the wet side,
    which is level-matched to the dry input (the loudness of phrases, never more than 9 dB either
    way), trimmed, given OUTPUT, high-passed at 10 Hz, limited and held under
    -1 dBFS; then mixed with the dry input delayed by the total latency (none in LIVE), with the
    bypass crossfade and the live switch's fade. prepare and reset allocate (the loudness meters);
    process is for the audio thread. */
class OutputStage
{
public:
    void prepare (const StageSetup& setup);
    void reset();

    /** The block's OUTPUT, engage, HAUNT trim and MIX. The first block after a reset lands on
        them at once, and on the live switch's fade fully in. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** The live switch's fade of the whole output: out over 10 ms before a switch, in after it. */
    void fadeOut() noexcept { liveFade.setTargetValue (0.0f); }
    void fadeIn() noexcept { liveFade.setTargetValue (1.0f); }
    bool isFadingOut() const noexcept { return liveFade.getTargetValue() < 0.5f; }
    bool isFadedOut() const noexcept { return liveFade.getCurrentValue() <= 0.0f && liveFade.getTargetValue() <= 0.0f; }

    /** Empties the dry delay (a switch in or out of LIVE). */
    void restart() noexcept { dryDelay.reset(); }

    /** Writes the output into the host's channels (the two channels' mean in mono). */
    void process (Chunk& chunk) noexcept;

    /** The wet side's level match now. */
    float levelMatch() const noexcept { return autoGain; }

private:
    /** One 10 ms block of dry and wet into the meters: phrases move the level match. */
    void measureBlock() noexcept;

    LinearSmoother outputGain, engage, liveFade, hauntTrim, mixAmount;
    int totalLatency = 96000;

    /** The cosine and sine of a quarter turn times a position in 0..1 (the equal-power weights of
        two signals), worked out again only when the position changes. */
    struct QuarterTurn
    {
        float position = -1.0f;
        float cosine = 1.0f, sine = 0.0f;
        void moveTo (float x) noexcept;
    };

    SampleDelay dryDelay;
    QuarterTurn hallWeights, mixWeights;
    juce::dsp::FirstOrderTPTFilter<float> highPass;
    juce::dsp::Compressor<float> limiter;

    double sampleRate = 48000.0;
    int loudnessBlock = 480;
    int position = 0;
    static constexpr int snapInterval = 512;
    int sinceSnap = 0;
    LoudnessMeter dryLoud, wetLoud;
    std::vector<float> dryBlock, wetBlock;
    std::array<double, 2> power {};  // the dry's and the wet's, averaged over phrases
    double phrasesMeasured = 0.0;
    double slowestRate = 0.0;

    // The level match's value until the first phrase has been measured: +2 dB, about what the
    // chain loses on a typical voice.
    static constexpr float levelMatchStart = 1.2589254f;
    float autoGain = levelMatchStart;
    float autoGainCoef = 0.0f;
    float autoGainTarget = 1.0f;
    bool autoGainValid = false;
};

} // namespace wrtx
