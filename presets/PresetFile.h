#pragma once

#include "product/Product.h"

#include <juce_core/juce_core.h>

#include <memory>

class WRTXPresetTarget;

/** The user's preset files: where they live, how they are named, written, checked and loaded.
    Every failure is one sentence for the user. */
struct WRTXPresetFile
{
    struct Outcome
    {
        bool ok = false;
        juce::String message;
        juce::File file;
    };

    static constexpr const char* extension = WRTXProduct::presetExtension;

    /** "*" and the extension: what the choosers and the folder's listing look for. */
    static juce::String chooserPattern() { return juce::String ("*") + extension; }
    static constexpr const char* fallbackName = "My preset";
    static constexpr juce::int64 largestFile = 1048576;
    static constexpr int presetFormat = 1;

    /** The product's preset folder under the user's documents; creates nothing. */
    static juce::File defaultFolder();

    /** The same folder, after trying to create it. */
    static juce::File ensureDefaultFolder();

    /** The chosen file with the preset extension in place of a real extension, or added. */
    static juce::File withExtension (const juce::File& file);

    /** A file name for the Save chooser from a preset's name. */
    static juce::String suggestedFileName (const juce::String& presetName);

    static Outcome save (WRTXPresetTarget& target, const juce::File& file);
    static Outcome check (const juce::File& file, std::unique_ptr<juce::XmlElement>* parsed = nullptr);
    static Outcome load (WRTXPresetTarget& target, const juce::File& file);
};
