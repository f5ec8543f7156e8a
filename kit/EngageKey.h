#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace spark
{

/** The round power key of the footer with the word ENGAGE beside it; lit while the effect is on.
    Only the disc (and a little around it) takes clicks. */
class EngageKey : public juce::Button
{
public:
    explicit EngageKey (const Fonts& fonts);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    Layout layout() const;

    /** The disc, in local coordinates. */
    juce::Rectangle<float> disc() const;

    bool lit = true;
    std::function<void()> onMenu;

private:
    const Fonts& fonts;
};

} // namespace spark
