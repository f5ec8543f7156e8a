/*
 * Seeds the watch's memory: a new watch has seen each port's default, and reset() takes each
 * connected port's present value as already seen, marking the rest to adopt, without reporting,
 * the first value they show.
 */
#include "formats/lv2/ControlPortWatch.h"

namespace wrtx::lv2
{

ControlPortWatch::ControlPortWatch() noexcept
{
    for (int i = 0; i < portCount; ++i)
        last[static_cast<size_t> (i)].store (defaultOf (i), std::memory_order_relaxed);
}

void ControlPortWatch::reset (const Ports& ports) noexcept
{
    for (size_t i = 0; i < ports.size(); ++i)
    {
        const auto* port = ports[i];
        const auto known = port != nullptr && ! std::isnan (*port);
        if (known)
            last[i].store (*port, std::memory_order_relaxed);
        adopt[i].store (! known, std::memory_order_relaxed);
    }
}

float ControlPortWatch::defaultOf (int port) noexcept
{
    if (port == enabledPort)
        return 1.0f;
    return parameters::table[static_cast<size_t> (PortLayout::parameterOfControl (port))].defaultValue;
}

} // namespace wrtx::lv2
