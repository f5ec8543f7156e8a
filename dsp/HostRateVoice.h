#pragma once

#include "dsp/AtRate.h"
#include "dsp/RbVoice.h"

#include <optional>

namespace wrtx
{

/** The Rubber Band voice (one channel, medium window) as a stream at the host's rate. From 88.2 kHz
    up it runs at half or a quarter of that rate (44.1 or 48 kHz) behind the fixed-rate runner: the
    stretcher's cost grows faster than its rate, and a voice has nothing to shift above 20 kHz. Its
    delay, in host samples, is the runner's round trip with the voice's own delay inside. */
class HostRateVoice
{
public:
    /** The rate the voice runs at for a host rate: halved while it is 88.2 kHz or more. */
    static double voiceRateFor (double hostRate) noexcept;

    /** Off the audio thread: builds the voice and the runner afresh (see RbVoice::prepare). */
    void prepare (double hostRate);

    /** Whether prepare already ran for this host rate (then reset() is all a new start needs). */
    bool isPreparedFor (double hostRate) const noexcept;

    /** The delay a voice prepared for this host rate will have, when the voice's own delay at its
        rate is known already. */
    static std::optional<int> knownDelay (double hostRate);

    void reset();

    /** n samples in place. Audio thread. */
    void process (float* samples, int n) noexcept;

    /** While the voice is not heard (LIVE): see RbVoice::drain. The runner starts afresh. */
    void drain (int n) noexcept;

    /** The delay at ratio 1.0 in host samples. */
    int delay() const noexcept { return runner.active ? runner.latency : voice.delay(); }

    /** The most samples one host block of n brings the voice. */
    int voiceSamplesFor (int hostSamples) const noexcept;

    int blockLength() const noexcept { return voice.blockLength(); }

    void setRatio (double ratio) noexcept { voice.setRatio (ratio); }
    void setFormantScale (double scale) noexcept { voice.setFormantScale (scale); }
    void setMayRest (bool allowed) noexcept { voice.setMayRest (allowed); }
    void useWorker (bool wanted) { voice.useWorker (wanted); }
    void setHandOver (bool allowed) noexcept { voice.setHandOver (allowed); }
    long missedHandOvers() const noexcept { return voice.missedHandOvers(); }

private:
    /** A runner from the host's rate to the voice's, around a voice of the given delay. */
    static void prepareRunner (orveldsp::AtRate& runner, double hostRate, int voiceDelay);

    RbVoice voice;
    orveldsp::AtRate runner;
    double hostRate = 0.0;
    bool runnerDrained = false;
    double drainOwed = 0.0;
};

} // namespace wrtx
