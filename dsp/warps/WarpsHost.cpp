/*
 * Wraps one warps::Modulator behind a float interface for fixed 60-sample blocks. process converts
 * the float carrier and modulator to 16-bit frames, runs the modulator and scales both outputs
 * back to floats. Settings are applied to the modulator and also kept in Impl, so reset can
 * rebuild the modulator from scratch and reapply them. breathParams supplies one fixed setting,
 * and vocoderDelay gives the filter bank's longest delay.
 */
#include "dsp/warps/WarpsHost.h"

#include "dsp/warps/Modulator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace wrtx
{

struct WarpsHost::Impl
{
    warps::Modulator modulator;
    Params params;
    bool bypass = false;
    warps::ShortFrame input[blockSize];
    warps::ShortFrame output[blockSize];
};

namespace
{
    constexpr uint32_t noiseRestart = 33;

    void apply (warps::Modulator& m, const WarpsHost::Params& p, bool bypass) noexcept
    {
        auto& q = m.parameters;
        q.channelDrive = { p.drive[0], p.drive[1] };
        q.modulationAlgorithm = p.algorithm;
        q.modulationParameter = p.parameter;
        q.phaseShift = p.phaseShift;
        // The phase-shift and note settings also fill the frequency-shift pot and CV fields.
        q.frequencyShiftPot = p.phaseShift;
        q.note = p.note;
        q.frequencyShiftCv = p.note;
        q.carrierShape = p.carrierShape;
        q.alternativeMode = p.alternativeMode;
        q.bypass = bypass;
    }
} // namespace

WarpsHost::WarpsHost() : impl (std::make_unique<Impl>())
{
    reset();
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to destroy it.
WarpsHost::~WarpsHost() = default;
WarpsHost::WarpsHost (WarpsHost&&) noexcept = default;
WarpsHost& WarpsHost::operator= (WarpsHost&&) noexcept = default;

void WarpsHost::reset() noexcept
{
    // Rebuilt in place: every field back to its first value, nothing allocated.
    std::destroy_at (&impl->modulator);
    std::construct_at (&impl->modulator);
    impl->modulator.random.state = noiseRestart;
    apply (impl->modulator, impl->params, impl->bypass);
    // Init copies parameters into previousParameters, so the seed and the settings are applied
    // before it.
    impl->modulator.Init (96000.0f);
}

void WarpsHost::setParams (const Params& params) noexcept
{
    impl->params = params;
    apply (impl->modulator, params, impl->bypass);
}

short WarpsHost::toFrame (float sample) noexcept
{
    // NaN is tested first, because clamp would not turn it into a number.
    if (std::isnan (sample))
        return 0;
    // Clamping to +-2 bounds the product at +-65536 before saturation: 0.5 becomes 16384 and 1.5
    // becomes 32767.
    const auto scaled = static_cast<long> (std::clamp (sample, -2.0f, 2.0f) * 32768.0f);
    return static_cast<short> (std::clamp (scaled, -32768L, 32767L));
}

void WarpsHost::process (const float* carrier, const float* modulator, float* out, float* aux) noexcept
{
    for (int i = 0; i < blockSize; ++i)
    {
        impl->input[i].l = carrier != nullptr ? toFrame (carrier[i]) : 0;
        impl->input[i].r = toFrame (modulator[i]);
    }

    impl->modulator.Process (impl->input, impl->output, blockSize);

    for (int i = 0; i < blockSize; ++i)
    {
        out[i] = static_cast<float> (impl->output[i].l) * (1.0f / 32768.0f);
        // aux carries the oscillator at half the scale used for out.
        if (aux != nullptr)
            aux[i] = static_cast<float> (impl->output[i].r) * (1.0f / 32768.0f);
    }
}

WarpsHost::Params WarpsHost::breathParams() noexcept
{
    Params p;
    p.drive[0] = 0.0f;
    // Drive 0.6165 gives an amplifier gain of about 1.003; algorithm 0.77178228 gives a vocoder
    // amount of 1 and a release of about 1/6; parameter 0.5 means no formant shift; any
    // carrierShape above 0 selects noise.
    p.drive[1] = 0.6165f;
    p.algorithm = 0.77178228f;
    p.parameter = 0.5f;
    p.phaseShift = 0.5f;
    p.note = 103.0f;
    p.carrierShape = 3;
    p.alternativeMode = false;
    return p;
}

int WarpsHost::vocoderDelay() noexcept
{
    int largest = 0;
    for (const auto& row : warps::filter_bank_table)
        largest = std::max (largest, row.decimation * row.groupDelay);
    return std::clamp (largest, 0, 256);
}

} // namespace wrtx
