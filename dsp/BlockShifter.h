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
};

} // namespace wrtx
