/*
 * Paints a bar through the look and feel at exactly the value last set, using a never-shown
 * framework bar only for its colours and bounds. A negative value means unknown: there is no text,
 * and a timer repaints the strip while it is showing.
 */
#include "update/ProgressStrip.h"

namespace orvelworks::update
{

namespace
{
    constexpr int unknownRepaintHz = 30;
}

ProgressStrip::ProgressStrip()
{
    setInterceptsMouseClicks (false, false);
}

void ProgressStrip::setProgress (double value)
{
    progress = value;
    updateTimer();
    repaint();
}

void ProgressStrip::visibilityChanged()
{
    updateTimer();
}

void ProgressStrip::updateTimer()
{
    if (progress < 0.0 && isShowing())
        startTimerHz (unknownRepaintHz);
    else
        stopTimer();
}

void ProgressStrip::paint (juce::Graphics& g)
{
    // The hidden bar carries this component's colours, as its look and feel would find them here.
    for (const auto id : { juce::ProgressBar::backgroundColourId, juce::ProgressBar::foregroundColourId })
        style.setColour (id, findColour (id));
    style.setBounds (getLocalBounds());
    // Only the text is clamped: 0.456 shows "46%" and 1.3 shows "100%".
    const auto text = progress < 0.0 ? juce::String() : juce::String (juce::roundToInt (100.0 * juce::jlimit (0.0, 1.0, progress))) + "%";
    getLookAndFeel().drawProgressBar (g, style, getWidth(), getHeight(), progress, text);
}

} // namespace orvelworks::update
