#include "engine/WhisperStage.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr float lowCutHz = 130.0f;  // the rumble and chest weight a whisper does without
    constexpr float butterworthQ = 0.70710677f;

    // How far the make-up may go: never more than 6 dB down or 12 dB up.
    constexpr double makeupLowest = 0.5, makeupHighest = 4.0;
    constexpr unsigned long makeupWindowMs = 300;

    float gainFromDb (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
}

void WhisperStage::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
    loudnessBlock = setup.loudnessBlock;

    const juce::dsp::ProcessSpec mono { sampleRate, static_cast<juce::uint32> (std::max (1, setup.maxBlock)), 1 };
    lowCut.prepare (mono);
    lowCut.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowCut.setResonance (butterworthQ);
    lowCut.setCutoffFrequency (lowCutHz);

    for (size_t i = 0; i < bandDesigns.size(); ++i)
    {
        bandDesigns[i] = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        bands.setSection (i, bandDesigns[i].getRawCoefficients());
    }
    bands.reset();
    lastAmount = -1.0f;

    beforeBlock.assign (static_cast<size_t> (loudnessBlock), 0.0f);
    afterBlock.assign (static_cast<size_t> (loudnessBlock), 0.0f);
}

void WhisperStage::reset()
{
    lowCut.reset();
    bands.reset();

    const auto rate = static_cast<unsigned long> (std::lround (sampleRate));
    before.recreate (rate);
    after.recreate (rate);
    position = 0;
    sinceSnap = 0;
    makeupTarget = 1.0f;
    makeup.reset (loudnessBlock);
    makeup.setCurrentAndTargetValue (1.0f);
}

void WhisperStage::setTargets (const BlockTargets& targets, bool) noexcept
{
    setAmount (targets.eqAmount);
}

void WhisperStage::setAmount (float amount) noexcept
{
    if (std::abs (amount - lastAmount) < 0.0001f)
        return;

    // A whisper has no voiced body and much breath: cuts at the chest (300 Hz) and the boxy band
    // (650 Hz), lifts at presence (2.5 and 5 kHz) and a shelf of air from 9 kHz, each by its dB per
    // unit of the amount.
    struct Band { bool shelf; float hz, q, dbPerAmount; };
    static constexpr Band design[] { { false, 300.0f, 1.0f, -6.0f }, { false, 650.0f, 1.0f, -3.5f },
                                     { false, 2500.0f, 1.0f, 2.5f }, { false, 5000.0f, 1.0f, 3.0f },
                                     { true, 9000.0f, 0.707f, 2.0f } };

    // No band above 45 % of the rate, where the designs would fold.
    const auto ceiling = static_cast<float> (0.45 * sampleRate);
    for (size_t i = 0; i < bandDesigns.size(); ++i)
    {
        const auto& band = design[i];
        const auto db = band.dbPerAmount * amount;
        const auto gain = db <= -100.0f ? 0.0f : gainFromDb (db);
        const auto hz = std::min (band.hz, ceiling);
        const auto coefficients = band.shelf ? juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, hz, band.q, gain)
                                             : juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, hz, band.q, gain);
        bandDesigns[i] = coefficients;
        bands.setSection (i, bandDesigns[i].getRawCoefficients());
    }

    lastAmount = amount;
}

void WhisperStage::process (Chunk& chunk) noexcept
{
    auto* voice = chunk.voice;
    const auto n = chunk.n;
    for (int i = 0; i < n; ++i)
    {
        const auto p = lowCut.processSample (0, voice[i]);
        const auto q = bands.processSample (p);

        beforeBlock[static_cast<size_t> (position)] = p;
        afterBlock[static_cast<size_t> (position)] = q;

        if (++position == loudnessBlock)
        {
            position = 0;
            before.add (beforeBlock.data(), loudnessBlock);
            after.add (afterBlock.data(), loudnessBlock);

            const auto powerBefore = before.powerOver (makeupWindowMs);
            const auto powerAfter = after.powerOver (makeupWindowMs);
            if (powerBefore > 1e-10 && powerAfter > 1e-12)
                makeupTarget = static_cast<float> (std::clamp (std::sqrt (powerBefore / powerAfter), makeupLowest, makeupHighest));
            makeup.setTargetValue (makeupTarget);
        }

        voice[i] = q * makeup.getNextValue();

        // Tiny filter states are cleared every 512 samples counted across chunks: at the chunks'
        // ends the voice would change, by a hair, with the host's block size, and the pitch voice
        // downstream turns such hairs into audible differences.
        if (++sinceSnap == snapInterval)
        {
            sinceSnap = 0;
            lowCut.snapToZero();
            bands.snapToZero();
        }
    }
}

} // namespace wrtx
