#pragma once

namespace drgate
{

// A tiny offset of alternating sign added to the input keeps the filters' states out of subnormal
// numbers; it is taken out again where the dry signal is mixed back.
constexpr double antiDenormalOffset = 1e-15;

// The band filter is a state-variable filter whose output mixes input, band-pass and low-pass by
// these weights: a high-pass at a damping of 2 (Q 0.5, no resonance).
constexpr double highPassInput = 1.0, highPassBand = -2.0, highPassLow = -1.0;

/** A two-channel soft gate in double precision. A linked detector follows the mid signal with
    attack, hold and release; at or below the threshold the high-passed band of each channel is
    subtracted entirely, and the further the level rises above it, the more of the band passes.
    A DC blocker follows each output. The settings a call brings come into force one sample late. */
struct Engine
{
    struct BandFilter
    {
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
        double m0 = highPassInput, m1 = highPassBand, m2 = highPassLow;  // the high-pass output
        double ic1eq = 0.0, ic2eq = 0.0;
    };

    struct DcBlocker
    {
        double yPrev = 0.0, xPrev = 0.0;
    };

    /** n samples of both channels; inputs and outputs are separate buffers. */
    void process (const double* in1, const double* in2, double* out1, double* out2, int n) noexcept;

    /** Restarts the detector and filters for a sample rate; the controls keep their values. */
    void resetFor (double rate) noexcept;

    /** Sets all the controls at once and works out what follows from them (the band filter's
        coefficients at the next call, the detector's time constants now), so that a caller that
        keeps its settings pays for them once, not on every call. */
    void configure (double thresholdControl, double releaseMilliseconds, double filterControlValue, double mix, int gateMode) noexcept;

    // Controls, written by the owner between calls.
    double sampleRate = 48000.0;
    double threshold = 0.0;      // the threshold in dB is threshold - 100
    double releaseMs = 100.0;
    double filterControl = 0.0;  // the cutoff is 10 x filterControl + 1 Hz
    double mixPercent = 100.0;
    int mode = 1;                // 0 pass the inputs, 1 gate, else keep the outputs' contents
    bool filterReady = false;

    // The block's own state.
    double denormOffset = antiDenormalOffset;
    double envelope = 0.0;
    int holdCount = 0;
    int holdLength = 480;
    double ratio = 10.0;
    double thresholdDb = 0.0;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    BandFilter bandFilter[2];
    DcBlocker dcBlocker[2];

private:
    static double coefficientFor (double rate, double milliseconds) noexcept;
    void timeConstantsFor (double rate) noexcept;

    // What the controls come to at this rate, taken up one sample into a call.
    double attackTarget = 0.0, releaseTarget = 0.0;
    int holdTarget = 480;
};

} // namespace drgate
