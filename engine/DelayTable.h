#pragma once

#include <array>

namespace wrtx
{

/** The pitch voice's delays measured when the product was built, for the rates hosts mostly run
    at, so that loading the plug-in there measures nothing. Measuring takes seconds; the result
    depends only on the rate, the voice's settings and the pitch library, so each entry is keyed by
    the library version and the voice's option word it was measured with, and any other build of
    the library measures again. */
class DelayTable
{
public:
    struct Entry
    {
        int rate;
        int voiceDelay;                  // the Rubber Band voice's own delay at ratio 1 at the rate it runs at (RbVoice::measureDelay)
        std::array<float, 16> shifts;    // ShiftDelays for -8..+7 semitones, in host samples
    };

    /** The built-in entry for a rate in whole hertz, or nullptr (none, or measured with another
        library or voice). */
    static const Entry* find (double rate) noexcept;

    /** What an entry must have been measured with: "<library version>/<option word>". */
    static const char* currentKey() noexcept;

    static constexpr int builtInRates[] { 44100, 48000, 88200, 96000 };
};

} // namespace wrtx
