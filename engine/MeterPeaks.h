#pragma once

namespace wrtx
{

/** The engine's five peak magnitudes gathered since they were last taken (1 is 0 dBFS). */
struct MeterPeaks
{
    float inputLeft = 0.0f, inputRight = 0.0f, outputLeft = 0.0f, outputRight = 0.0f, swell = 0.0f;
};

} // namespace wrtx
