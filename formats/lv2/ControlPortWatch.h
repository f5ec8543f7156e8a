#pragma once

#include "formats/lv2/PortLayout.h"

#include <array>
#include <atomic>
#include <cmath>

namespace wrtx::lv2
{

/** Tells which of a host's control port values are news for the plug-in: the parameter ports and
    the enabled port. A port's value counts only when it differs from the last one seen, which is
    its default when the plug-in is made and its own value at each state restore. So a command
    line's setting applies at once, while a port the host never moved (or a restored session's
    stale value) never undoes what the editor, a preset, A/B or MIDI learn set since. A value that
    is not a number is passed over.

    look() is for the audio thread; reset() for the thread that restores the state, which hosts
    never run at the same time as the audio. */
class ControlPortWatch
{
public:
    /** The parameter ports' own numbers, then the enabled port. */
    static constexpr int enabledPort = PortLayout::controlCount;
    static constexpr int portCount = PortLayout::controlCount + 1;

    using Ports = std::array<const float*, portCount>;

    ControlPortWatch() noexcept;

    /** Calls changed (port, value) for each connected port whose value is news. Never allocates. */
    template <typename Changed>
    void look (const Ports& ports, Changed&& changed) noexcept
    {
        for (int i = 0; i < portCount; ++i)
        {
            const auto* port = ports[static_cast<size_t> (i)];
            if (port == nullptr)
                continue;
            const auto value = *port;
            if (std::isnan (value))
                continue;

            auto& seen = last[static_cast<size_t> (i)];
            if (adopt[static_cast<size_t> (i)].exchange (false, std::memory_order_relaxed))
            {
                seen.store (value, std::memory_order_relaxed);
                continue;
            }
            if (value != seen.load (std::memory_order_relaxed))
            {
                seen.store (value, std::memory_order_relaxed);
                changed (i, value);
            }
        }
    }

    /** After a state restore: each port's present value is what the plug-in has now, not news; a
        port not connected yet takes the first value it shows. */
    void reset (const Ports& ports) noexcept;

    /** The default of a watched port: its parameter's, or on for the enabled port. */
    static float defaultOf (int port) noexcept;

private:
    std::array<std::atomic<float>, portCount> last {};
    std::array<std::atomic<bool>, portCount> adopt {};
};

} // namespace wrtx::lv2
