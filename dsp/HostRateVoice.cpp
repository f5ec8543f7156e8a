#include "dsp/HostRateVoice.h"

#include <cmath>

namespace wrtx
{

namespace
{
    constexpr double lowestHalvedRate = 88200.0;
} // namespace

double HostRateVoice::voiceRateFor (double hostRate) noexcept
{
    auto rate = hostRate;
    while (rate >= lowestHalvedRate)
        rate /= 2.0;
    return rate;
}

void HostRateVoice::prepareRunner (orveldsp::AtRate& runner, double rate, int voiceDelay)
{
    runner.prepare (rate, voiceRateFor (rate), voiceDelay);
}

void HostRateVoice::prepare (double rate)
{
    voice.prepare (voiceRateFor (rate), 1, false);
    prepareRunner (runner, rate, voice.delay());
    hostRate = rate;
    reset();
}

bool HostRateVoice::isPreparedFor (double rate) const noexcept
{
    return hostRate == rate && voice.isPreparedFor (voiceRateFor (rate), 1, false);
}

std::optional<int> HostRateVoice::knownDelay (double rate)
{
    const auto voiceRate = voiceRateFor (rate);
    const auto voiceDelay = RbVoice::knownDelay (voiceRate, 1, false);
    if (! voiceDelay.has_value() || voiceRate == rate)
        return voiceDelay;

    orveldsp::AtRate runner;
    prepareRunner (runner, rate, *voiceDelay);
    return runner.latency;
}

void HostRateVoice::reset()
{
    voice.reset();
    runner.reset();
    runnerDrained = false;
}

int HostRateVoice::voiceSamplesFor (int hostSamples) const noexcept
{
    if (! runner.active)
        return hostSamples;
    return static_cast<int> (std::ceil (hostSamples * runner.downRatio)) + 1;
}

void HostRateVoice::process (float* samples, int n) noexcept
{
    if (! runner.active)
    {
        float* io[] { samples, samples };
        voice.process (io, io, n, true);
        return;
    }

    runnerDrained = false;
    runner.process (samples, nullptr, samples, nullptr, n, [this] (float* left, float*, int count)
    {
        float* io[] { left, left };
        voice.process (io, io, count, true);
    });
}

void HostRateVoice::drain (int n) noexcept
{
    if (! runner.active)
    {
        voice.drain (n);
        return;
    }

    // What the runner holds was on its way in or out when the voice stopped being heard: a fresh
    // runner, around a voice that keeps its delay, keeps the round trip.
    if (! runnerDrained)
    {
        runner.reset();
        runnerDrained = true;
        drainOwed = 0.0;
    }
    // The voice drains at its own rate: as many samples as the host's time holds.
    drainOwed += n * runner.downRatio;
    const auto count = static_cast<int> (drainOwed);
    drainOwed -= count;
    voice.drain (count);
}

} // namespace wrtx
