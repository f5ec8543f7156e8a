#pragma once

#include <cstddef>

namespace wrtx
{

/** What the pitch voice needs of a shifter: exactly one block per channel in and out per call. */
class BlockShifter
{
public:
    virtual ~BlockShifter() = default;

    virtual size_t getBlockSize() const = 0;
    virtual void shift (const float* const* input, float* const* output) = 0;
    virtual void setPitchScale (double scale) = 0;
    virtual void setFormantScale (double scale) = 0;
    virtual void reset() = 0;

    /** Whether the shifter may stop computing once its input has long been silent and all it
        gives is silence (it picks up where it stopped when the input returns). Off by default:
        measurements and warm-ups must run it on every block. */
    virtual void setMayRest (bool) {}

    /** Blocks given out at rest since the shifter was made. */
    virtual long blocksRested() const { return 0; }

    /** Samples of delay the shifter leaves to its owner: its own delay is that much shorter than it
        needs to be, and the owner keeps the difference in its output, where a block computed late
        still lands in time. */
    virtual size_t headroom() const { return 0; }
};

} // namespace wrtx
