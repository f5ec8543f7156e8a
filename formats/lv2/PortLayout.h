#pragma once

#include "parameters/ParameterTable.h"

#include <array>
#include <cstdint>

namespace wrtx::lv2
{

/** The ports of one of the two LV2 plug-ins, mono or stereo, in index order: the audio inputs and
    outputs, a control port per parameter (all but bypass, which is the host's enabled port), the
    enabled, free-wheeling and latency ports, and the MIDI input. The plug-in's glue and the data
    written for hosts both count ports here, so they cannot disagree. */
struct PortLayout
{
    int channels;  // 1 or 2, in and out alike

    /** The parameters with a control port of their own, in table order: all but bypass. */
    static constexpr int controlCount = parameters::count - 1;

    static constexpr int bypassParameter = parameters::indexOf (WRTXParameterIds::bypass);

    /** The table row behind the control port at `control` (0 .. controlCount - 1). */
    static constexpr int parameterOfControl (int control) noexcept { return control < bypassParameter ? control : control + 1; }

    /** The port a parameter's value is written to: its control port, or the enabled port for bypass. */
    constexpr std::uint32_t portOfParameter (int row) const noexcept
    {
        return row == bypassParameter ? enabled() : control (row < bypassParameter ? row : row - 1);
    }

    constexpr std::uint32_t audioIn (int channel) const noexcept { return static_cast<std::uint32_t> (channel); }
    constexpr std::uint32_t audioOut (int channel) const noexcept { return static_cast<std::uint32_t> (channels + channel); }
    constexpr std::uint32_t control (int control) const noexcept { return static_cast<std::uint32_t> (2 * channels + control); }
    constexpr std::uint32_t enabled() const noexcept { return control (controlCount); }
    constexpr std::uint32_t freeWheeling() const noexcept { return enabled() + 1; }
    constexpr std::uint32_t latency() const noexcept { return enabled() + 2; }
    constexpr std::uint32_t midiIn() const noexcept { return enabled() + 3; }
    constexpr std::uint32_t count() const noexcept { return enabled() + 4; }

    /** The control port's number (0 .. controlCount - 1) of a port index, or -1 for another port. */
    constexpr int controlAt (std::uint32_t port) const noexcept
    {
        return port >= control (0) && port < enabled() ? static_cast<int> (port - control (0)) : -1;
    }
};

/** The two plug-ins in the bundle: stereo first, under the URI sessions have always saved. */
inline constexpr std::array<PortLayout, 2> layouts { { { 2 }, { 1 } } };

} // namespace wrtx::lv2
