#pragma once

#include "dsp/BlockShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <memory>
#include <vector>

namespace wrtx
{

/** A live pitch and formant shifter with a fixed block interface: every shift() takes exactly one
    block per channel and gives exactly one back.

    Built on Rubber Band's R3 real-time stretcher, which does not deliver output a block at a time
    (most blocks bring a few samples more than went in, now and then one brings half or nothing). An
    output queue primed with silence at reset rides that out, so that in steady running every block
    comes back whole; the cushion costs latency, which owners measure, but never alignment. When the
    queue does run short, the block is delivered as far as it goes, filled with zeros, and the logger
    hears "insufficient data at output" with the wanted and the delivered count. */
class LiveShifter final : public BlockShifter
{
public:
    using Logger = RubberBand::RubberBandStretcher::Logger;

    // The option word owners speak; translated to the stretcher's own options.
    static constexpr int optionWindowShort = 0x00000000;
    static constexpr int optionWindowMedium = 0x00100000;
    static constexpr int optionFormantPreserved = 0x01000000;
    static constexpr int optionChannelsTogether = 0x10000000;

    LiveShifter (size_t sampleRate, size_t channels, std::shared_ptr<Logger> logger, int options);

    size_t getBlockSize() const override { return blockSize; }

    /** One block in, one block out, for every channel. */
    void shift (const float* const* input, float* const* output) override;

    void setPitchScale (double scale) override;
    void setFormantScale (double scale) override;

    /** Clears everything and primes the output queue again. */
    void reset() override;

    /** Once the input has been silent (under -180 dBFS) for `quietBeforeRest` samples and the
        stretcher has given nothing but silence for as long, blocks of silence come out without
        the stretcher: its state is silence by then, and so is its queue. Input that is not
        silent wakes it as it was (its delay may then differ by a few samples, as the stretcher's
        own does with the phase of its resampler). */
    void setMayRest (bool allowed) override { mayRest = allowed; }
    long blocksRested() const override { return rested; }

    /** The stretcher options an option word stands for. */
    static RubberBand::RubberBandStretcher::Options translate (int options) noexcept;

    static constexpr size_t blockSize = 512;

    /** Samples of silence the output queue is primed with. Steady running takes the queue at most
        about 600 samples below where it started (measured from 44.1 to 192 kHz over the range of
        ratios, steady and sweeping). */
    static constexpr size_t cushion = 6 * blockSize;

    /** The part of the cushion handed to the owner (see BlockShifter::headroom): the queue keeps
        the rest, and the shifter is primed as before, so its output is the same stream. */
    static constexpr size_t handedOver = 3 * blockSize;
    size_t headroom() const override { return handedOver; }

private:
    void feed (const float* const* input, size_t count);
    void pullAvailable();
    bool staysAtRest (const float* const* input) noexcept;

    std::shared_ptr<Logger> logger;
    RubberBand::RubberBandStretcher stretcher;
    size_t channels;

    static constexpr size_t queueSize = 16384;  // a power of two
    std::vector<std::vector<float>> queue;
    std::vector<float*> pullPointers;
    std::vector<std::vector<float>> pullScratch;
    std::vector<std::vector<float>> zeros;
    std::vector<const float*> zeroPointers;
    size_t queueRead = 0;
    size_t queueCount = 0;

    size_t quietBeforeRest;
    size_t quietIn = 0, quietOut = 0;  // silent samples in a row, fed and pulled
    bool mayRest = false, resting = false;
    long rested = 0;
};

} // namespace wrtx
