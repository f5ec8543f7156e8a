#pragma once

/** The ten parameters' IDs, in the host's order. They name the parameters in saved sessions, preset
    files, undo snapshots and MIDI mappings, so they never change. Here, below the processor, so
    that the factory presets name them as the processor does. */
namespace WRTXParameterIds
{
    inline constexpr const char* haunt = "haunt";
    inline constexpr const char* whisper = "whisper";
    inline constexpr const char* drift = "drift";
    inline constexpr const char* space = "space";
    inline constexpr const char* type = "type";
    inline constexpr const char* live = "live";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* input = "input";
    inline constexpr const char* output = "output";
    inline constexpr const char* bypass = "bypass";
} // namespace WRTXParameterIds
