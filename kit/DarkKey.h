#pragma once

#include "kit/Fonts.h"
#include "kit/Icon.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace spark
{

/** A small key of the dark header: an icon or a short label; `lit` shows it light (the active
    A/B slot). */
class DarkKey : public juce::Button
{
public:
    DarkKey (const Fonts& fonts, juce::String name, Icon icon, juce::String label);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    Layout layout() const;

    bool lit = false;
    const Icon icon;
    const juce::String label;

private:
    const Fonts& fonts;
};

} // namespace spark
