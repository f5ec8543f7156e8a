#pragma once

#include "dsp/BlockShifter.h"
#include "dsp/BlockWorker.h"
#include "dsp/CallPace.h"
#include "dsp/QuietLogger.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wrtx
{

/** The pitch and formant shifter of the voice engine as a stream: any number of samples per call,
    with a constant delay that the voice measures itself. It slews pitch changes, repairs the short
    blocks the shifter now and then delivers, and keeps the library quiet.

    Between calls the owner sets the ratio and the formant scale, and may align the output to a
    longer delay than the measured one (applied by the next reset).

    The shifter's blocks are the costly part, one in every blockSize samples. Playing in real time,
    they can run on a worker thread of the voice's own instead of in the call that completes them:
    the shifter's headroom (part of its delay that the voice keeps in its output ring instead) is the
    time the worker has, so the stream and its delay are the same either way. Output the worker has
    not delivered in time is silence, counted as a missed hand-over; the stream stays aligned. */
class RbVoice
{
public:
    RbVoice();
    ~RbVoice();
    RbVoice (const RbVoice&) = delete;
    RbVoice& operator= (const RbVoice&) = delete;

    /** Off the audio thread: builds the shifter and buffers, warms up, finds the delay, resets. */
    void prepare (double sampleRate, int channels, bool live);

    /** Whether prepare already ran with these settings (then reset() is all a new start needs). */
    bool isPreparedFor (double sampleRate, int channels, bool live) const noexcept;

    /** Clears the audio state; keeps the buffers and both delays. Allocates nothing. */
    void reset();

    /** Lets the shifter rest through long silences (see LiveShifter); kept across prepares. */
    void setMayRest (bool allowed) noexcept;
    long blocksRested() const noexcept { return shifter != nullptr ? shifter->blocksRested() : 0; }

    /** n samples of each channel in, n out. Audio thread: no allocation, no lock. */
    void process (const float* const* in, float* const* out, int n, bool active) noexcept;

    /** Off the audio thread: starts the voice's worker thread ("wraithtone-vox"), or stops it. */
    void useWorker (bool wanted);

    /** Audio thread, before process: whether the blocks may go to the worker (a host playing in
        real time) or run within the call (offline, so that a render never depends on timing; also
        while the calls run well ahead of the clock). A switch to the call waits for what the worker
        was given. */
    void setHandOver (bool allowed) noexcept { handOverAllowed = allowed; }

    /** The clock (seconds) that tells how far the calls run ahead of real time; a steady clock
        unless a test paces the calls by a clock of its own. */
    using Clock = double (*)() noexcept;
    void setPaceClock (Clock clock) noexcept { paceClock = clock; }
    static double steadySeconds() noexcept;

    /** Calls in which output the worker had not delivered was played as silence. */
    long missedHandOvers() const noexcept { return missed.load (std::memory_order_relaxed); }

    /** Runs the shifter over its whole range of ratios so that nothing is first touched later. */
    void warmUp();

    /** The delay of the voice at ratio 1.0, found by correlating noise with its shifted self. */
    int measureDelay();

    /** Clamps a ratio to 0.125..8 and rounds it to a multiple of 1/8192, halves away from zero. */
    static double quantizeRatio (double ratio) noexcept;

    /** A shift in semitones as the quantized ratio the voice is given; never exactly unison (the
        shifter's bypass would change its delay). */
    static double ratioForSemitones (double semitones) noexcept;

    /** The shifter's option word: formants preserved, channels together, medium window unless live. */
    static int optionsFor (bool live) noexcept;

    /** How many delay measurements this process has run (one per rate, channel count and window). */
    static int delayMeasurementsRun();

    /** Gives the process's delay cache a delay measured elsewhere (kept when one is there already). */
    static void rememberDelay (double sampleRate, int channels, bool live, int delay);

    /** The delay a voice prepared with these settings will have, when the cache knows it already. */
    static std::optional<int> knownDelay (double sampleRate, int channels, bool live);

    /** Replaces the shifter (a test's stand-in) and the logger it reports to; the owner resets
        afterwards. */
    void setShifter (std::unique_ptr<BlockShifter> replacement, std::shared_ptr<QuietLogger> replacementLogger);

    /** The pitch ratio to slew to (already quantized). */
    void setRatio (double ratio) noexcept
    {
        pitchRatio = targetRatio = ratio;
        untouchedSinceReset = false;
    }

    /** The formant scale, handed to the shifter with the next block. */
    void setFormantScale (double scale) noexcept
    {
        untouchedSinceReset = false;
        formantScale = scale;
    }

    /** After the voice stopped being heard (LIVE), runs silence through it for n samples while its
        last block and delay drain, so that it comes back clean; then does nothing. */
    void drain (int n) noexcept;

    /** The delay of the voice at ratio 1.0, as measured at prepare. */
    int delay() const noexcept { return measuredDelay; }

    /** Makes the output come `samples` late (at least the measured delay); takes effect at reset. */
    void alignTo (int samples) noexcept
    {
        alignedDelay = samples;
        untouchedSinceReset = false;
    }

    /** The ratio the latest block was given (the slewed one). */
    double currentRatio() const noexcept { return appliedRatio; }

    /** The shifter's block length. */
    int blockLength() const noexcept { return blockSize; }

    /** The ring size for a block size: the smallest power of two of at least 4 blocks + 10240. */
    static int ringSizeFor (int blockSize) noexcept;

private:
    // What a block is run with, set when its last input sample arrives.
    struct BlockOrder
    {
        std::atomic<double> ratio { 1.0 }, formantScale { 1.0 };
    };

    // Blocks the worker may be behind before it gives up on them and starts the shifter afresh
    // (well inside the rings, which it would otherwise overrun).
    static constexpr int mostBlocksBehind = 8;
    static constexpr int orderSlots = 2 * mostBlocksBehind;

    std::unique_ptr<BlockShifter> shifter;
    std::shared_ptr<QuietLogger> logger;

    std::array<std::vector<float>, 2> flushOut;
    std::vector<float> silence;

    double sampleRate = 0.0;
    double pitchRatio = 1.0;
    double formantScale = 1.0;
    double targetRatio = 1.0;
    double appliedRatio = 1.0;
    int flushRemaining = 0;
    int channels = 1;
    int blockSize = 512;
    int alignedDelay = 0;
    int measuredDelay = 0;
    bool live = false;
    // A reset primes the shifter with blocks of silence; a second one in a row would only repeat it.
    bool untouchedSinceReset = false;

    void orderBlock() noexcept;
    void runOrderedBlocks() noexcept;
    void runBlock (double ratio, double scale) noexcept;
    void catchUp (std::int64_t ordered) noexcept;
    void repairPendingGap() noexcept;
    void waitForWorker() const noexcept;
    void startShifterAt (double ratio, double scale) noexcept;

    std::array<std::vector<float>, 2> inRing, outRing, blockIn, blockOut;
    std::array<const float*, 2> blockInPointers {};
    std::array<float*, 2> blockOutPointers {};
    int ringMask = 0;
    bool restAllowed = false;

    // The audio side's positions (samples in, out, and ordered into blocks) ...
    std::int64_t inWrite = 0, outRead = 0, orderedUpTo = 0;
    // ... the block side's (which the worker owns while there is one) ...
    std::int64_t inRead = 0, outWrite = 0, gapStart = 0;
    int gapLength = 0;
    double shifterRatio = 1.0, shifterFormantScale = 1.0;
    // ... and what each tells the other.
    std::array<BlockOrder, orderSlots> orders;
    CallPace pace;
    Clock paceClock = &steadySeconds;
    std::atomic<std::int64_t> blocksOrdered { 0 }, blocksDone { 0 }, outWritten { 0 }, outReadShared { 0 };
    std::atomic<long> missed { 0 };
    bool handOverAllowed = false;
    std::unique_ptr<BlockWorker> worker;  // last: stopped before anything it uses goes
};

} // namespace wrtx
