#pragma once

#include <juce_graphics/juce_graphics.h>

namespace spark
{

/** The editor's colours: near-black panels, light text, one mint accent. The header controls and
    the meter paint with it as well as the look and feel, so it lives with the controls. */
struct Palette
{
    juce::Colour background { 0xff000000 };
    juce::Colour surface { 0xff1b1b1d };
    juce::Colour surfaceHover { 0xff2a2a2e };
    juce::Colour surfaceRaised { 0xff2e2e33 };
    juce::Colour text { 0xfff4f4f4 };
    juce::Colour textDim { 0xffa9abb0 };
    juce::Colour textOnLight { 0xff000000 };
    juce::Colour accent { 0xff8fe3d6 };
    juce::Colour panel { 0xff121214 };
    juce::Colour outline { 0xff34353a };
    juce::Colour divider { 0xff2a2b30 };
};

/** The one palette, made on first use (thread-safe) and never changed. */
const Palette& palette();

} // namespace spark
