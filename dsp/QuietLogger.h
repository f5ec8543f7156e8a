#pragma once

#include "dsp/LiveShifter.h"


namespace wrtx
{

/** Keeps the pitch library silent, and picks out of its messages the one fact the voice needs: how
    many samples a short output block really held. */
class QuietLogger final : public LiveShifter::Logger
{
public:
    void log (const char*) override {}
    void log (const char*, double) override {}
    void log (const char* message, double wanted, double delivered) override;

    /** Set to -1 by the voice before every block; the delivered count of a short block after it. */
    int got = -1;
};

} // namespace wrtx
