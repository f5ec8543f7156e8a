#pragma once

#include <array>

/** Reverberation times measured on the hall, in seconds, at the decay settings 0, 0.025, ... 0.7. */
namespace wrtx::decaytable
{

constexpr int numColumns = 29;
constexpr float columnStep = 0.025f;

/** The row for the largest size, the only one the product plays. */
constexpr std::array<float, numColumns> rt60AtFullSize {
    1.371f, 1.372f, 1.373f, 1.374f, 1.375f, 1.376f, 1.377f, 1.378f, 1.385f, 1.425f,
    1.527f, 1.715f, 1.987f, 2.342f, 2.812f, 3.439f, 4.214f, 5.137f, 6.187f, 7.404f,
    8.783f, 10.332f, 12.052f, 13.91f, 15.879f, 17.856f, 19.718f, 21.355f, 22.725f,
};

} // namespace wrtx::decaytable
