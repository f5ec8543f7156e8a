#pragma once

#include "parameters/ParameterTable.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

/** Parameter values a plug-in format takes from its host on the audio thread (an LV2 host's
    control ports), handed to the processor without a lock: the framework's own setter takes its
    listeners' lock, which the audio thread must never wait for. The sound has a value from the
    block it arrives in (the processor reads it in place of the parameter's); the parameter, and the
    editor, undo and saved state behind it, when the message thread takes it on its next tick.

    One writer, the audio thread. The takers are the message thread and a host's state calls, which
    may come at the same time: a value is then set twice, never lost. */
class HostValueHandOver
{
public:
    HostValueHandOver() noexcept
    {
        for (auto& value : waiting)
            value.store (none, std::memory_order_relaxed);
    }

    /** Audio thread: a plain value for the parameter at this row of the table, held to its range;
        a value that is not a number is passed over. Never allocates, locks or waits. */
    void offer (int row, float plain) noexcept
    {
        if (row < 0 || row >= wrtx::parameters::count || std::isnan (plain))
            return;
        const auto& parameter = wrtx::parameters::table[static_cast<size_t> (row)];
        waiting[static_cast<size_t> (row)].store (wrtx::parameters::heldToRange (parameter, plain), std::memory_order_release);
    }

    /** Any thread: the value offered for this row and not yet taken, or `current`. */
    float valueOr (int row, float current) const noexcept
    {
        const auto value = waiting[static_cast<size_t> (row)].load (std::memory_order_acquire);
        return std::isnan (value) ? current : value;
    }

    /** Hands each waiting value to apply (row, plain) and lets it go once applied; a value offered
        again meanwhile stays for the next call. */
    template <typename Apply>
    void take (Apply&& apply)
    {
        for (int row = 0; row < wrtx::parameters::count; ++row)
        {
            auto& slot = waiting[static_cast<size_t> (row)];
            auto value = slot.load (std::memory_order_acquire);
            if (std::isnan (value))
                continue;
            apply (row, value);
            slot.compare_exchange_strong (value, none, std::memory_order_acq_rel);
        }
    }

private:
    static constexpr float none = std::numeric_limits<float>::quiet_NaN();
    std::array<std::atomic<float>, wrtx::parameters::count> waiting;
};
