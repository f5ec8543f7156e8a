#pragma once

#include <juce_core/juce_core.h>

/** A file's full path in double quotes, as the renderer's sentences name files. */
inline juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}
