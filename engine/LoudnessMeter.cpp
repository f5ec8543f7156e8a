#include "engine/LoudnessMeter.h"

#include <cmath>

namespace wrtx
{

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void LoudnessMeter::recreate (unsigned long sampleRate)
{
    if (state != nullptr)
        ebur128_destroy (&state);
    state = ebur128_init (1, sampleRate, EBUR128_MODE_M);
}

void LoudnessMeter::add (const float* samples, int count) noexcept
{
    if (state != nullptr && count > 0)
        ebur128_add_frames_float (state, samples, static_cast<size_t> (count));
}

double LoudnessMeter::powerOver (unsigned long milliseconds) const noexcept
{
    double loudness = 0.0;
    if (state == nullptr || ebur128_loudness_window (state, milliseconds, &loudness) != EBUR128_SUCCESS
        || ! std::isfinite (loudness))
        return 0.0;
    return std::pow (10.0, (loudness + 0.691) / 10.0);
}

} // namespace wrtx
