#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The editor's remembered window scale: the one setting kept outside the host's session, so that
    every new editor opens at the size the user last chose. */
namespace windowsize
{

/** The scales the settings menu offers. */
inline constexpr std::array<float, 5> scales { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

inline constexpr float smallest = 0.75f;
inline constexpr float largest = 2.0f;

/** The settings file: "<application>.settings" in the maker's per-user folder ("Application
    Support" on macOS, ~/.config on Linux), written at once on every change. */
juce::PropertiesFile::Options options (const juce::String& application);

/** The stored scale held to 0.75..2; 1 when there is none or it is not a number. */
float load (const juce::String& application);

/** Stores the scale (held to 0.75..2) with four decimals; a failed write is ignored. */
void save (const juce::String& application, float scale);

} // namespace windowsize
