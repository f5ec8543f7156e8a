#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace spark
{

/** The clickable preset name in the header, with a short word for where it came from. */
class PresetField : public juce::Button
{
public:
    explicit PresetField (const Fonts& fonts);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    Layout layout() const;

    juce::String presetName;
    juce::String tag;  // "FACTORY" or "USER"

private:
    const Fonts& fonts;
};

} // namespace spark
