#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <string>

namespace wrtx::testing
{

/** The binaries this tree built, loaded through the framework's hosting as a DAW loads them. */
struct BuiltPlugin
{
    const char* formatName;  // "VST3" or "LV2"
    int channels = 2;        // in and out alike: the LV2 bundle holds a mono plug-in beside the stereo one

    /** How test names show it: the format, and "Mono" for the mono plug-in. */
    std::string label() const { return std::string (formatName) + (channels == 1 ? "Mono" : ""); }

    /** What a host is given to find it: the VST3 bundle's path, or the LV2 plug-in's URI. */
    juce::String identifier() const;

    /** The module file a host maps into its process. */
    juce::File moduleFile() const;

    /** A new instance prepared for 48 kHz and blocks of 512, and its description; nullptr with the
        reason in `error` when it cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& manager,
                                                     juce::PluginDescription& description,
                                                     juce::String& error) const;
};

/** How test names and failures show it. */
inline void PrintTo (const BuiltPlugin& plugin, std::ostream* out) { *out << plugin.label(); }

/** The plug-ins this tree builds, for tests instantiated per plug-in: the VST3, and the stereo and
    mono LV2. */
inline constexpr BuiltPlugin builtFormats[] { { "VST3" }, { "LV2" }, { "LV2", 1 } };

} // namespace wrtx::testing
