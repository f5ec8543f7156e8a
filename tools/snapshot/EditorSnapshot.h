#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Builds a processor and its editor with no display, applies a preset and parameter values, and
    renders the editor into an image at a scale: what a user would see, for looking at it and for
    comparing it with a reference. */
struct EditorSnapshot
{
    struct Request
    {
        float scale = 1.0f;
        juce::String preset;               // a factory preset's name or index; empty keeps the defaults
        juce::StringPairArray values;      // parameter ID -> value in the parameter's own units
        juce::File audio;                  // played through with the editor open, so the meters and the animation move
        double at = -1.0;                  // the audio's second at which the picture is taken; < 0 for its end
        juce::String tooltip;              // a control's name: its tooltip shown, the mouse at its centre
        juce::String menu;                 // "presets", "full", "settings" or "learn:ID": that menu shown open
        bool notices = false;              // the third-party notices shown over the editor
        juce::String card;                 // an update card's step ("offer", "downloading", ...) with an example release
    };

    /** The picture, or an invalid image with `error` set. */
    static juce::Image render (const Request& request, juce::String& error);

    /** Parses the command line after the output file; false with `error` set on a mistake. */
    static bool parse (const juce::StringArray& arguments, Request& request, juce::String& error);
};
