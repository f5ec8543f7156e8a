#pragma once

#include "dsp/airwindows/AudioEffectX.h"

#include <array>

namespace orvelworks::airwindows
{

/** A sine ring modulator whose product is softened below a threshold, one oscillator per side. */
class RingModulator final : public AudioEffectX
{
public:
    RingModulator();

    /** Draws its dither words from the generator of the effect that hosts it. */
    explicit RingModulator (detail::Random& random);

    void processReplacing (float** in, float** out, int n) override;
    void processDoubleReplacing (double** in, double** out, int n) override;
    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterName (int index, char* text) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterLabel (int index, char* text) override;
    bool getEffectName (char* name) override;

    static AudioEffectX* createEffectInstance();

    /** The ring product of an input and the oscillator with a soft threshold h (h2 = h squared). */
    static double ringValue (double x, double z, double h, double h2) noexcept;

    static constexpr int numParams = 4;

private:
    template <typename Sample, typename Store>
    void run (Sample** in, int n, Store&& store);

    std::array<float, numParams> values { 0.5f, 0.5f, 0.0f, 0.0f };
    std::array<double, 2> phase {};
    std::array<double, 2> increment {};
    FloatDither dither;
};

} // namespace orvelworks::airwindows
