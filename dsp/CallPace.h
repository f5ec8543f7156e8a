#pragma once

#include <algorithm>

namespace wrtx
{

/** How far the audio a host has asked for runs ahead of the wall clock. A host playing in real time
    stays within a period or two of it; one that renders as fast as it can without saying so (a
    command-line host, a test, a host rendering ahead) leaves it behind. The lead never goes below
    nothing, so that a pause or a stall banks no time (the burst that makes up for a stall counts
    as ahead at once), and leaks a little, so that the drift between the audio clock and the
    computer's never adds up to a lead. */
class CallPace
{
public:
    /** The lead beyond which calls count as not paced by real time. */
    static constexpr double aheadSeconds = 0.016;

    /** A call of `audioSeconds` begins at `now` (seconds on a steady clock). */
    void called (double audioSeconds, double now) noexcept
    {
        if (started)
        {
            const auto elapsed = std::max (0.0, now - lastCall);
            lead = std::max (floorSeconds, lead - elapsed * (1.0 + leakPerSecond));
        }
        started = true;
        lastCall = now;
        lead += audioSeconds;
        aheadAtCall = lead - audioSeconds > aheadSeconds;
    }

    /** Whether the audio before this call was more than aheadSeconds ahead of the clock. */
    bool ahead() const noexcept { return aheadAtCall; }

    double leadSeconds() const noexcept { return lead; }

    void reset() noexcept { *this = {}; }

private:
    static constexpr double floorSeconds = 0.0;
    static constexpr double leakPerSecond = 0.001;

    double lead = 0.0, lastCall = 0.0;
    bool started = false, aheadAtCall = false;
};

} // namespace wrtx
