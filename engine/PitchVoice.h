#pragma once

#include "dsp/LinearSmoother.h"
#include "dsp/HostRateVoice.h"
#include "dsp/airwindows/Effect.h"
#include "engine/BlockTargets.h"
#include "engine/Chunk.h"
#include "engine/StageSetup.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace wrtx
{

/** DRIFT: the voice shifted by the block's semitones plus a slow wobble (0.4 Hz), with formants
    kept (or, for BANSHEE, moved) by the Rubber Band voice; in LIVE, by the zero-latency shifter,
    crossfaded in by the voice-active gain. The live shifter also runs beside the normal voice once
    LIVE is asked for, so that it is warm (60 ms) before the switch. Works in pieces of 32 samples
    counted from the reset whatever the chunks are, each with one shift, which it leaves in the
    chunk for the swell's delay. */
class PitchVoice
{
public:
    static constexpr int piece = 32;
    static constexpr int mostPieces = 16;  // of a 512-sample chunk

    PitchVoice();
    ~PitchVoice();

    /** Allocates and runs the Rubber Band voice over its range of ratios: tens of milliseconds,
        which the engine spends on another thread while it prepares the other stages. Prepared
        again at its rate, it only resets the voice it has, unless rendering offline, when it
        starts from a new one (which sounds exactly like a new engine's: the reset keeps traces of
        the audio shifted before). */
    void prepare (const StageSetup& setup);

    /** The latency prepare will give, when the voice's delay is known for the rate already. */
    static std::optional<int> latencyAfterPrepare (double sampleRate) { return HostRateVoice::knownDelay (sampleRate); }
    void reset();

    /** The Rubber Band voice's delay in samples (with the runner's, where it runs at a lower rate). */
    int latency() const noexcept { return voice.delay(); }

    /** The block's shift, wobble depth and formant move (BANSHEE's; 1 for the other types). The
        first block after a reset lands on them at once. */
    void setTargets (const BlockTargets& targets, bool snap) noexcept;

    /** Offline, the Rubber Band voice's blocks run within the call; playing in real time, on its
        worker, which prepare starts for a host whose blocks are shorter than the stretcher's
        (and not offline). */
    void setOffline (bool offline) noexcept { voice.setHandOver (! offline); }

    /** Calls in which the worker had not delivered the voice in time (it was silence). */
    long missedHandOvers() const noexcept { return voice.missedHandOvers(); }

    /** The live shifter: armed (starts warming) when LIVE is asked for, disarmed when LIVE ends. */
    void arm() noexcept;
    void disarm() noexcept { armed = false; }
    void snapArmed (bool on) noexcept;
    bool isArmed() const noexcept { return armed; }
    bool isWarm() const noexcept { return warm >= warmNeeded; }

    /** The voice with the breath (what the live shifter takes) and the pitch voice's input, which
        is shifted in place; leaves in the chunk the shift in semitones (with the wobble) of each
        piece that began in it, and where the first began (a chunk may start inside a piece). */
    void process (Chunk& chunk) noexcept;

private:
    void feedLiveShifter (const float* voiceWithBreath, float* voicePath, int offset, int k, double semitones, bool useOutput) noexcept;

    LinearSmoother semitones, wobble, voiceActive;

    double sampleRate = 48000.0;
    HostRateVoice voice;
    double formantRatio = 1.0;
    double wobblePhase = 0.0;
    std::array<double, mostPieces> trace {};
    int firstPiece = 0;

    // The piece under way: samples left of it, its shift, its wobble, and whether the Rubber
    // Band voice has been given its ratio.
    int pieceLeft = 0;
    double pieceShift = 0.0, pieceWobble = 0.0;
    bool pieceTuned = false;

    std::unique_ptr<orvelworks::airwindows::Effect> livePitch;
    std::vector<float> liveL, liveR;
    bool armed = true;
    int warm = 0, warmNeeded = 2880;
};

} // namespace wrtx
