#pragma once

namespace drgate
{

constexpr double kAntiDenorm = 1e-15;
constexpr double kHalf = 0.5;
constexpr double kOne = 1.0;
constexpr double kTwo = 2.0;
constexpr double kNegTwo = -2.0;
constexpr double kNegOne = -1.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPowBase = 0.01;
constexpr double kMsToS = 0.001;
constexpr double kHundred = 100.0;
constexpr double kTen = 10.0;
constexpr double kLinToDb = 8.685889638065037;
constexpr double kDbToLin = 0.1151292546497;
constexpr double kDcPole = 0.999;
constexpr double kHoldSecs = 0.01;
constexpr double kAttackMs = 1.0;
constexpr double kLvlScale = 20.0;

/** A two-channel soft gate in double precision. A linked detector follows the mid signal with
    attack, hold and release; at or below the threshold the high-passed band of each channel is
    subtracted entirely, and the further the level rises above it, the more of the band passes.
    A DC blocker follows each output. The settings a call brings come into force one sample late. */
struct Engine
{
    struct BandFilter
    {
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
        double m0 = kOne, m1 = kNegTwo, m2 = kNegOne;  // the high-pass output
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
    double denormOffset = kAntiDenorm;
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
