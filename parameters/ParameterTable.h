#pragma once

#include "parameters/GhostSettings.h"

#include <array>
#include <string>
#include <string_view>
#include <variant>

/** The parameters' IDs. They name the parameters in saved sessions, preset files, undo snapshots,
    MIDI mappings and the LV2 plug-in's port symbols, so they never change. */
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

/** The one table of the plug-in's parameters: the processor's layout, the values it hands the
    engine, the editor's labels and the LV2 ports and data all come from it. Adding a knob is a row
    here (with its ID above and its field in GhostSettings) plus its sound. */
namespace wrtx::parameters
{

/** How a value reads as text, to a host and in the editor. */
enum class TextKind
{
    percent,   // 0..1 as "50 %"
    decibels,  // "+3.5 dB"
    choice,    // one of the type names
    toggle     // off or on, in the host's own words
};

/** The effect types' names as the editor shows them, in choice order. */
inline constexpr std::array<std::string_view, 4> typeNames { "GHOST", "BANSHEE", "RESTLESS", "LINGERING" };

/** Where a parameter's plain value goes in the engine's settings: a float as it is; an index
    rounded to the nearest integer (halves to even) and held to the choices; a switch that is on
    above one half. */
using SettingsField = std::variant<float GhostSettings::*, int GhostSettings::*, bool GhostSettings::*>;

struct Parameter
{
    const char* id;
    const char* name;    // the host's and the editor's label
    float minimum;       // the plain range, linear, with no step for the floats
    float maximum;
    float defaultValue;  // plain
    const char* unit;    // what a host prints after the value ("%", "dB"), or nothing
    TextKind text;
    SettingsField field;
};

/** Every parameter ID carries this version hint: sessions saved with it must keep loading. */
inline constexpr int versionHint = 1;

inline constexpr auto lastType = static_cast<float> (typeNames.size() - 1);

/** In the host's order, which is also the order of undo snapshots and of the other A/B slot's
    saved values. */
inline constexpr std::array<Parameter, 10> table { {
    { WRTXParameterIds::haunt, "Haunt", 0.0f, 1.0f, 0.5f, "%", TextKind::percent, &GhostSettings::haunt },
    { WRTXParameterIds::whisper, "Whisper", 0.0f, 1.0f, 0.5f, "%", TextKind::percent, &GhostSettings::whisper },
    { WRTXParameterIds::drift, "Drift", 0.0f, 1.0f, 0.5f, "%", TextKind::percent, &GhostSettings::drift },
    { WRTXParameterIds::space, "Space", 0.0f, 1.0f, 0.5f, "%", TextKind::percent, &GhostSettings::space },
    { WRTXParameterIds::type, "Type", 0.0f, lastType, 0.0f, "", TextKind::choice, &GhostSettings::type },
    { WRTXParameterIds::live, "Live", 0.0f, 1.0f, 0.0f, "", TextKind::toggle, &GhostSettings::live },
    { WRTXParameterIds::mix, "Mix", 0.0f, 1.0f, 1.0f, "%", TextKind::percent, &GhostSettings::mix },
    { WRTXParameterIds::input, "Input", -24.0f, 24.0f, 0.0f, "dB", TextKind::decibels, &GhostSettings::inputDb },
    { WRTXParameterIds::output, "Output", -24.0f, 24.0f, 0.0f, "dB", TextKind::decibels, &GhostSettings::outputDb },
    { WRTXParameterIds::bypass, "Bypass", 0.0f, 1.0f, 0.0f, "", TextKind::toggle, &GhostSettings::bypass },
} };

inline constexpr int count = static_cast<int> (table.size());

/** The row of a parameter ID, or -1. */
constexpr int indexOf (std::string_view id) noexcept
{
    for (int i = 0; i < count; ++i)
        if (id == table[static_cast<size_t> (i)].id)
            return i;
    return -1;
}

/** The row of a parameter ID, or nullptr. */
constexpr const Parameter* find (std::string_view id) noexcept
{
    const auto index = indexOf (id);
    return index < 0 ? nullptr : &table[static_cast<size_t> (index)];
}

/** A plain value held to the parameter's range; infinities go to the nearer end. A value that is
    not a number has no place in the range: callers leave such a value out. */
float heldToRange (const Parameter& parameter, float plain) noexcept;

/** Puts a plain value into its field of the settings, read as the row says. */
void write (const Parameter& parameter, float plain, GhostSettings& settings) noexcept;

/** The host's name of a type: its upper-case name with all but the first letter lowered. */
std::string choiceName (int type);

} // namespace wrtx::parameters
