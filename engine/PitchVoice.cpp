#include "engine/PitchVoice.h"

#include "dsp/airwindows/Registry.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double wobbleHz = 0.4;
    constexpr double warmSeconds = 0.06;  // the live shifter's window fills in this time
    constexpr double liveWindowSeconds = 0.04;

    // The live shifter's parameters.
    constexpr int glitchNote = 0, glitchTrim = 1, glitchTighten = 2, glitchFeedback = 3, glitchDryWet = 4;

    // The formant correction stays within two octaves either way.
    constexpr double lowestFormant = 0.25, highestFormant = 4.0;
} // namespace

PitchVoice::PitchVoice()
    : livePitch (orvelworks::airwindows::create ("GlitchShifter", { "Wraithtone", "live.pitch" }))
{
}

PitchVoice::~PitchVoice() = default;

void PitchVoice::prepare (const StageSetup& setup)
{
    sampleRate = setup.sampleRate;
    const auto maxBlock = setup.maxBlock;
    const auto newVoice = setup.offline;
    voice.setMayRest (true);  // a track that is mostly silent costs little

    // A host preparing again at the same rate (a new block size, a restart) finds the voice built
    // and warmed already. The library's reset keeps traces of the audio it shifted, though, which
    // an offline render must not inherit from the one before it.
    if (! newVoice && voice.isPreparedFor (sampleRate))
        voice.reset();
    else
        voice.prepare (sampleRate);
    // The worker only pays where a host block is shorter than the stretcher's: with blocks of its
    // length or more, every call carries its share already, and handing it over costs more in all.
    voice.useWorker (! setup.offline && voice.voiceSamplesFor (maxBlock) < voice.blockLength());
    voice.setHandOver (! setup.offline);
    liveL.assign (static_cast<size_t> (maxBlock), 0.0f);
    liveR.assign (static_cast<size_t> (maxBlock), 0.0f);

    if (livePitch != nullptr)
    {
        // The shifter's window is 0.04 s of the rate: the tighten control that gives it.
        livePitch->setSampleRate (sampleRate);
        const auto j = (65536.0 - liveWindowSeconds * sampleRate) / 65530.0;
        livePitch->setParameter (glitchNote, 0.5f);
        livePitch->setParameter (glitchTrim, 0.5f);
        livePitch->setParameter (glitchTighten, static_cast<float> (std::clamp (1.0 - std::sqrt (1.0 - std::clamp (j, 0.0, 1.0)), 0.0, 1.0)));
        livePitch->setParameter (glitchFeedback, 0.0f);
        livePitch->setParameter (glitchDryWet, 1.0f);
        livePitch->reset();
    }
    warmNeeded = static_cast<int> (std::nearbyint (warmSeconds * sampleRate));

    voiceActive.reset (setup.samplesIn (StageSetup::rampSeconds));
    semitones.reset (setup.samplesIn (StageSetup::pitchRampSeconds));
    wobble.reset (setup.samplesIn (StageSetup::pitchRampSeconds));
}

void PitchVoice::setTargets (const BlockTargets& targets, bool snap) noexcept
{
    if (snap)
    {
        semitones.setCurrentAndTargetValue (targets.semitones);
        wobble.setCurrentAndTargetValue (targets.wobble);
        voiceActive.setCurrentAndTargetValue (targets.voiceMoves ? 1.0f : 0.0f);
    }
    else
    {
        semitones.setTargetValue (targets.semitones);
        wobble.setTargetValue (targets.wobble);
    }
    formantRatio = targets.formantRatio;
}

void PitchVoice::reset()
{
    voice.reset();
    if (livePitch != nullptr)
        livePitch->reset();
    wobblePhase = 0.0;
    pieceLeft = 0;
}

void PitchVoice::arm() noexcept
{
    if (armed)
        return;
    armed = true;
    warm = 0;
}

void PitchVoice::snapArmed (bool on) noexcept
{
    armed = on;
    warm = on ? warmNeeded : 0;
}

void PitchVoice::feedLiveShifter (const float* voiceWithBreath, float* voicePath, int o, int k, double total, bool useOutput) noexcept
{
    warm = std::min (warm + k, warmNeeded);

    const auto r = std::exp2 (total / 12.0);
    const auto t = r >= 1.0 ? r - 1.0 : 2.0 * (r - 1.0);
    livePitch->setParameter (glitchTrim, static_cast<float> (std::clamp ((t + 1.0) / 2.0, 0.0, 1.0)));

    std::copy (voiceWithBreath + o, voiceWithBreath + o + k, liveL.begin());
    std::copy (voiceWithBreath + o, voiceWithBreath + o + k, liveR.begin());
    float* io[] { liveL.data(), liveR.data() };
    livePitch->process (io, io, k);

    if (! useOutput)
        return;

    for (int j = 0; j < k; ++j)
    {
        const auto vb = voiceWithBreath[o + j];
        voicePath[o + j] = vb + (liveL[static_cast<size_t> (j)] - vb) * voiceActive.getNextValue();
    }
}

void PitchVoice::process (Chunk& chunk) noexcept
{
    const auto* voiceWithBreath = chunk.voiceWithBreath;
    auto* voicePath = chunk.voicePath;
    const auto n = chunk.n;
    const auto live = chunk.live;
    const auto moves = chunk.voiceMoves;

    // Pieces lie on a grid counted from the reset, not from the chunk: a chunk may begin or end
    // inside a piece, which keeps its shift. The stretcher takes its ratio once per block of its
    // own, so a grid that followed the host's block size would hand it other ratios, and the
    // sound (and the length of its tail) would change with the host's buffer.
    firstPiece = std::min (pieceLeft, n);
    auto pieces = 0;

    for (int o = 0; o < n;)
    {
        if (pieceLeft == 0)
        {
            const auto s = static_cast<double> (semitones.skip (piece));
            const auto wd = static_cast<double> (wobble.skip (piece));
            pieceWobble = std::sin (wobblePhase) * wd;
            wobblePhase += piece * twoPi * wobbleHz / sampleRate;
            if (wobblePhase > twoPi)
                wobblePhase -= twoPi;

            pieceShift = s + pieceWobble;
            trace[static_cast<size_t> (pieces++)] = pieceShift;
            pieceLeft = piece;
            pieceTuned = false;
        }

        const auto k = std::min (pieceLeft, n - o);
        voiceActive.setTargetValue (moves ? 1.0f : 0.0f);

        if (live)
        {
            voice.drain (k);

            if (armed && livePitch != nullptr)
                feedLiveShifter (voiceWithBreath, voicePath, o, k, pieceShift, true);
            else
                voiceActive.skip (k);
        }
        else
        {
            if (! pieceTuned)
            {
                const auto ratio = RbVoice::ratioForSemitones (pieceShift);
                voice.setRatio (ratio);
                voice.setFormantScale (std::clamp (std::exp2 (pieceWobble / 12.0) * formantRatio / std::max (0.01, ratio),
                                                   lowestFormant, highestFormant));
                pieceTuned = true;
            }

            voice.process (voicePath + o, k);

            if (armed && livePitch != nullptr)
                feedLiveShifter (voiceWithBreath, voicePath, o, k, pieceShift, false);

            voiceActive.skip (k);
        }

        pieceLeft -= k;
        o += k;
    }

    chunk.shifts = trace.data();
    chunk.firstPiece = firstPiece;
    chunk.piece = piece;
}

} // namespace wrtx
