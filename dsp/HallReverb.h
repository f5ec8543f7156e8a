#pragma once

#include "dsp/AtRate.h"
#include "dsp/ConcertHall.h"

#include <array>

namespace orveldsp
{

/** The hall as the engine and the swell renderer use it: the core always at 48 kHz (behind the
    fixed-rate runner when the host is elsewhere), fed even sample counts only, with shape and decay
    controls mapped onto it. Its delay is the runner's latency, one sample at 48 kHz. */
class HallReverb
{
public:
    /** Not for the audio thread. */
    void prepare (double hostRate);

    /** Each value clamped to 0..1 and applied only when it changed. */
    void setShape (float size, float tone, float highCut, float lowCut) noexcept;

    /** The high cut of the voice's halls (the engine's and the swell's): 8000 Hz on the control's
        curve, so that the long tails stay dark behind the voice. */
    static constexpr float voiceHighCut = 0.59053034f;

    /** The shape both of the voice's halls use: the largest size, the strongest loop damping, the
        voice's high cut and a low cut at 10 Hz. */
    void setVoiceShape() noexcept { setShape (1.0f, 0.0f, voiceHighCut, 0.0f); }

    /** Decay setting 0..1, applied only when it changed. */
    void setDecay (float decay) noexcept;

    /** The decay setting that gives a reverberation time at the largest size. */
    static float decayForSeconds (float seconds) noexcept;

    /** Any n at 48 kHz, one sample late. */
    void processAt48k (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** Any n at the host rate; input and output may be the same buffers. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** The delay in host samples. */
    int latency() const noexcept { return atRate.latency; }

    orvelhalla::ConcertHall core;
    AtRate atRate;

    static constexpr int largestPiece = 63;

private:
    std::array<float, 64> stageInL {}, stageInR {};
    std::array<float, 65> stageOutL {}, stageOutR {};
    float pendingInL = 0.0f, pendingInR = 0.0f, pendingOutL = 0.0f, pendingOutR = 0.0f;
    bool inPending = false, outPending = true;

    struct Cached
    {
        float decay = -1.0f, diffusion = -1.0f, size = -1.0f, tone = -1.0f, highCut = -1.0f, lowCut = -1.0f;
    } cached;
};

} // namespace orveldsp
