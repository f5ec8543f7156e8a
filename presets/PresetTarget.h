#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** What a preset file is saved from and loaded into: the processor, seen only through the three
    calls a preset needs, so that the preset files sit below the processor. */
class WRTXPresetTarget
{
public:
    virtual ~WRTXPresetTarget() = default;

    /** The settings for a user preset file: the parameters and the program, no MIDI mappings. */
    virtual std::unique_ptr<juce::XmlElement> userPresetXml() = 0;

    /** Applies a user preset file's settings as one undoable step; false for foreign XML. */
    virtual bool loadUserPresetState (const juce::XmlElement& xml, const juce::String& name) = 0;

    /** The name the settings now go by, after they were saved under it. */
    virtual void setUserPresetName (const juce::String& name) = 0;
};
