#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace orvelhalla
{

/** Where the delays and allpasses of the hall sit in its shared delay line. */
struct Tuning
{
    std::array<int, 8> tankApTaps {};    // 4 allpasses: low ends, then high ends
    std::array<float, 4> tankApCoef {};
    std::array<int, 20> nestApTaps {};   // 10 allpasses: low ends, then high ends
    std::array<float, 10> nestApCoef {};
    std::array<int, 8> outTaps {};       // 4 for the left output, then 4 for the right
    std::array<int, 4> tankTaps {};      // read A, write A, read B, write B
    int tankApCount = 4;
    int nestApCount = 10;
    float loopLength = 0.0f;
};

/** The tuning of a size 0..1. */
Tuning tuningForSize (float size) noexcept;

/** The initial tuning: the largest size. */
extern const Tuning kMode0;

/** The reverb core: a stereo figure-eight tank of delays and allpasses that all live in one
    circular buffer, running at half of 48 kHz behind an IIR half-band decimator and interpolator,
    with two-band decay, a high shelf in the loop and an output equaliser.

    The buffer works as a conveyor: the write head falls by one every step, so a value written at
    offset a is read at offset b exactly b - a steps later. */
class ConcertHall
{
public:
    ConcertHall();

    /** Clears all audio state and allocates the buffers; tuning, decay and filters are kept. */
    void prepare (double rate);

    void setSize (float size) noexcept;

    /** Sets the pre-delay ring; allocates. */
    void setPreDelay (double milliseconds);

    /** Pre-delay, the core and the dry/wet mix. Sizes its scratch to n (allocates when n grows). */
    void render (const float* inL, const float* inR, float* outL, float* outR, int n);

    /** The core alone, one step per input pair; an odd last sample is not processed. */
    void processFull (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** Recomputes the two loop gains from the decay setting and the loop length. */
    void updateLoopGains() noexcept;

    /** Puts the high-cut and low-cut coefficients into both channels' equalisers; states stay. */
    void applyOutputFilters() noexcept;

    Tuning tuning = kMode0;

    double sampleRate = 48000.0;

    // The values below are what the setters work out for the initial tuning and settings (the
    // largest size, the decay 0.42, a 6 kHz tone shelf at -24 dB and the output filters at the
    // core's 24 kHz inner rate), so that a core used before any setter runs is already
    // consistent; the setters replace them. The loop split is a one-pole low-pass near 300 Hz at
    // 24 kHz (splitB = 1 - splitA). dryGain and wetGain are cos and sin of a quarter turn in single
    // precision: fully wet, with the dry's tiny residue of cos(pi/2) kept, as the design has it.
    float gainHigh = 0.6163288f, gainLow = 0.7242275f;
    float decay = 0.42048031f;
    float diffusion1 = 1.0f, diffusion2 = 1.0f;
    std::array<float, 4> outTapGain { 0.734375f, 0.546875f, -0.34375f, 0.3125f };
    float lowDecayRatio = 1.5f;
    float toneCorner = 6000.0f, toneGain = 0.06309574f;
    float toneB0 = 0.47524056f, toneB1 = 0.40456077f, toneA = 0.12019870f;
    float highCutA1 = -0.31268185f, highCutB0 = 0.35022250f, highCutB1 = 0.33709568f;
    float lowCutA1 = -0.99869186f;
    float splitA = 0.07557207f, splitB = 0.92442793f;
    float dryGain = -4.3708262e-8f, wetGain = 1.0f;

    int preLength = 0;

    /** A first-order allpass section: w = x - g s; y = g w + s; s = w. */
    struct AllpassChain
    {
        std::array<float, 4> state {};
        float process (float x, const std::array<float, 4>& coefficients) noexcept;
    };

    /** One output equaliser section: y = b0 x + s; s = b1 x - a1 y. */
    struct EqSection
    {
        float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f, state = 0.0f;
        float process (float x) noexcept;
    };

    static constexpr int lineSize = 1 << 18;
    static constexpr int inRingSize = 1 << 17;
    static constexpr int sideSize = 1024;
    static constexpr int inputDelaySteps = 480;  // 20 ms at the tank's 24 kHz

private:
    struct Decimator
    {
        AllpassChain branchA, branchB;
        float previousInput = 0.0f;    // x[2k-1]
        float pendingBranchB = 0.0f;   // x[2k-2] - 0.7554991 x[2k-1]
    };

    struct Interpolator
    {
        AllpassChain branchA, branchB;
    };

    float decimate (Decimator& decimator, float x0, float x1) noexcept;
    float& at (int offset) noexcept { return line[static_cast<size_t> ((lineHead + offset) & (lineSize - 1))]; }
    void tankHalf (int readTap, int writeTap, float input, float& splitState, float& toneState) noexcept;
    void delayOneStep (int offset, std::array<float, sideSize>& side, int& index) noexcept;

    std::vector<float> line, inRingL, inRingR;
    int lineHead = 0, inHeadL = 0, inHeadR = 0;
    float splitStateA = 0.0f, splitStateB = 0.0f, toneStateA = 0.0f, toneStateB = 0.0f;
    Decimator decimatorL, decimatorR;
    Interpolator interpolatorL, interpolatorR;
    std::array<EqSection, 3> eqL, eqR;
    std::vector<float> preL, preR;
    int preIndex = 0;
    std::array<float, sideSize> sideA {}, sideB {};
    int sideIndexA = 0, sideIndexB = 0;
    std::vector<float> delayedL, delayedR, wetL, wetR;
};

} // namespace orvelhalla
