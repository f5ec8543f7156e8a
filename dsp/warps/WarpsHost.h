#pragma once

#include <memory>

namespace warps
{
class Modulator;
}

namespace wrtx
{

/** One Warps modulator behind a float interface: 60 samples of carrier and modulator in, 60 of
    output (and auxiliary) out, converted to and from its 16-bit frames. */
class WarpsHost
{
public:
    struct Params
    {
        float drive[2] { 0.0f, 0.0f };
        float algorithm = 0.0f;
        float parameter = 0.0f;
        float phaseShift = 0.5f;
        float note = 48.0f;
        int carrierShape = 1;
        bool alternativeMode = false;
    };

    static constexpr int blockSize = 60;

    /** The settings the breath layer plays: the vocoder alone, with a noise carrier at note 103. */
    static Params breathParams() noexcept;

    WarpsHost();
    ~WarpsHost();
    WarpsHost (WarpsHost&&) noexcept;
    WarpsHost& operator= (WarpsHost&&) noexcept;

    /** Clears the modulator completely, restarts its noise from 33 and applies the stored settings. */
    void reset() noexcept;

    void setParams (const Params& params) noexcept;

    /** Exactly 60 samples; a null carrier is silence, a null aux is not written. */
    void process (const float* carrier, const float* modulator, float* out, float* aux) noexcept;

    /** The modulator's delay at 96 kHz: its slowest band's delay, capped at 256 samples. */
    static int vocoderDelay() noexcept;

    /** A float sample as a 16-bit frame value: NaN is 0, the rest clamped to +-2 and saturated. */
    static short toFrame (float sample) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace wrtx
