#pragma once

#include <array>
#include <cstddef>

namespace wrtx
{

/** Second-order sections in series, each computed exactly as the framework's IIR filter computes
    one (transposed direct form II, the same operations in the same order, on the same normalised
    coefficients), inline and with the states in the caller's loop: the framework's filter is
    called per sample and per section, which costs more than its arithmetic. */
template <std::size_t Sections>
class BiquadCascade
{
public:
    /** b0, b1, b2, a1, a2 of a section, already divided by a0 (the framework's raw coefficients). */
    void setSection (std::size_t section, const float* coefficients) noexcept
    {
        for (std::size_t k = 0; k < 5; ++k)
            c[section][k] = coefficients[k];
    }

    void reset() noexcept { states = {}; }

    float processSample (float x) noexcept
    {
        for (std::size_t s = 0; s < Sections; ++s)
        {
            const auto& k = c[s];
            auto& [s1, s2] = states[s];
            const auto y = (k[0] * x) + s1;
            s1 = (k[1] * x) - (k[3] * y) + s2;
            s2 = (k[2] * x) - (k[4] * y);
            x = y;
        }
        return x;
    }

    /** States too small to matter become zero (the framework's threshold). */
    void snapToZero() noexcept
    {
        for (auto& state : states)
            for (auto& value : state)
                if (! (value < -1.0e-8f || value > 1.0e-8f))
                    value = 0.0f;
    }

private:
    std::array<std::array<float, 5>, Sections> c {};
    std::array<std::array<float, 2>, Sections> states {};
};

} // namespace wrtx
