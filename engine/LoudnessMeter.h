#pragma once

#include <ebur128.h>

namespace wrtx
{

/** A one-channel momentary loudness meter (libebur128), read as a power over a short window. */
class LoudnessMeter
{
public:
    LoudnessMeter() = default;
    ~LoudnessMeter();
    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    /** Destroys the state and makes a new one for the rate; allocates. */
    void recreate (unsigned long sampleRate);

    void add (const float* samples, int count) noexcept;

    /** 10^((L + 0.691) / 10) for the loudness L over the last milliseconds; 0 when the reading fails
        or is not finite (too little audio yet, or silence). */
    double powerOver (unsigned long milliseconds) const noexcept;

private:
    ebur128_state* state = nullptr;
};

} // namespace wrtx
