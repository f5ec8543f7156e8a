#pragma once

#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

/** The host parameters, made from the parameter table, and the texts in which the host and the
    editor show their values. */
struct WRTXParams
{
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

};
