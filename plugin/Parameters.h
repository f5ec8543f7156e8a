#pragma once

#include "presets/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

/** The ten host parameters and the texts in which the host and the editor show their values. */
struct WRTXParams
{
    /** Parameter IDs in layout order: the host's list, undo snapshots and the saved A/B slot. */
    static constexpr const char* haunt = WRTXParameterIds::haunt;
    static constexpr const char* whisper = WRTXParameterIds::whisper;
    static constexpr const char* drift = WRTXParameterIds::drift;
    static constexpr const char* space = WRTXParameterIds::space;
    static constexpr const char* type = WRTXParameterIds::type;
    static constexpr const char* live = WRTXParameterIds::live;
    static constexpr const char* mix = WRTXParameterIds::mix;
    static constexpr const char* input = WRTXParameterIds::input;
    static constexpr const char* output = WRTXParameterIds::output;
    static constexpr const char* bypass = WRTXParameterIds::bypass;

    static constexpr int numParameters = 10;
    static const std::array<const char*, numParameters> ids;

    /** Every ID carries this version hint. */
    static constexpr int versionHint = 1;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** A value-to-text and text-to-value pair for a float parameter. */
    struct TextConversion
    {
        std::function<juce::String (float value, int maximumLength)> toText;
        std::function<float (const juce::String& text)> fromText;
    };

    /** "50 %" for 0.5; the texts "35" and "35 %" both read back as 0.35. */
    static TextConversion percent();

    /** "+3.5 dB", "0.0 dB", "-6.0 dB"; "-6 dB" reads back as -6. */
    static TextConversion decibels();

    // The knob read-outs of the editor.
    static juce::String hauntText (float x);
    static juce::String whisperText (float x);
    static juce::String driftText (float x, int type);
    static juce::String spaceText (float x, int type);

    /** The host's choice name of a type: its upper-case name with all but the first letter lowered. */
    static juce::String choiceName (int type);
};
