#pragma once

#include <juce_core/juce_core.h>

namespace menutext
{

/** Item texts end in the one ellipsis character, never three dots. */
inline juce::String withEllipsis (const juce::String& text)
{
    return text + juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
}

} // namespace menutext
