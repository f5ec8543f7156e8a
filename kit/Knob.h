#pragma once

#include "kit/KitFonts.h"
#include "kit/KitTextItem.h"
#include "kit/KitTypes.h"
#include "kit/KnobPainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sparkkit
{

/** The kit's rotary control: a pearl cap with a pointer, a value arc in the accent, its name above,
    its value on the cap and a hint below. A menu click (right button, or control-click) never
    moves it: it goes to `onMenu`. Only the dial catches the mouse; the labels around it are
    transparent. */
class Knob : public juce::Slider
{
public:
    Knob (const KitFonts& fonts, Finish finish, KnobSize size, juce::String name, juce::Colour accent);

    /** The component bounds that hold a dial of this size at `centre` (parent coordinates) with
        its texts around it. */
    static juce::Rectangle<int> boundsFor (KnobSize size, juce::Point<float> centre, float diameter);

    /** The dial's centre in the knob's own coordinates, and its diameter. */
    void setDial (juce::Point<float> centre, float diameter);
    juce::Point<float> dialCentre() const;
    float dialDiameter() const noexcept { return diameter; }

    State state() const;
    virtual Layout layout() const;

    /** The texts the layout starts from; `valueText` and `hintText`, when set, replace the value
        and the hint from the current value. */
    KnobTexts texts;
    std::function<juce::String (double)> valueText;
    std::function<juce::String (double)> hintText;
    std::function<void()> onMenu;

    bool learning = false;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void valueChanged() override;

protected:
    /** The texts with the formatters applied to the current value. */
    KnobTexts currentTexts() const;

    const KitFonts& fonts;
    const Finish finish;
    const KnobSize size;
    const juce::Colour accent;
    KnobPainter painter;

private:
    juce::Point<float> centre;
    bool centreSet = false;
    float diameter = 160.0f;
    bool menuClick = false;
};

} // namespace sparkkit
