#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelworks::update
{

/** A progress bar drawn by the look and feel at exactly the value it is given, with its
    percentage; a value below 0 means unknown: no text, and the bar animates at 30 Hz while it is
    on screen. (The framework's own bar eases towards its value on a timer, so it never shows the
    value it was given at the moment it is painted.) */
class ProgressStrip : public juce::Component, private juce::Timer
{
public:
    ProgressStrip();

    void setProgress (double value);
    double getProgress() const noexcept { return progress; }

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { repaint(); }
    void updateTimer();

    double progress = 0.0;
    double barValue = 0.0;
    juce::ProgressBar style { barValue };  // never shown: what the look and feel draws with
};

} // namespace orvelworks::update
