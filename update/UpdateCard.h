#pragma once

#include "update/CardFacts.h"
#include "update/ProgressStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvelworks::update
{

/** The update checker's card over the editor: the step's title and text, the release notes, the
    download's progress and up to two buttons, on a dimmed editor that takes no clicks meanwhile.
    It shows what it is told; its owner acts on its buttons and keys. */
class UpdateCard : public juce::Component
{
public:
    struct Texts
    {
        juce::String title, body, primary, secondary;
        bool notes = false, progress = false;
    };

    /** The step's title, text and buttons, and whether it shows the notes and the progress. */
    static Texts textsFor (const CardFacts& facts);

    /** The line under the progress bar. */
    static juce::String progressText (const CardFacts& facts);

    UpdateCard();
    ~UpdateCard() override;

    /** Shows a step: texts, buttons, notes, progress; lays out and repaints. */
    void configure (const CardFacts& facts);

    /** The progress bar and its line alone, as a download moves on. */
    void refreshProgress (const CardFacts& facts);

    std::function<void()> onPrimary, onSecondary;
    std::function<bool (const juce::KeyPress&)> onKey;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The card's rectangle inside the component. */
    juce::Rectangle<int> cardBounds() const noexcept { return card; }

    static constexpr int widest = 492;
    static constexpr int margin = 22;

    juce::Label title, body, progressLine;
    juce::TextEditor notes;
    juce::TextButton primary, secondary;
    ProgressStrip& progress() noexcept { return progressBar; }

private:
    int textHeight (const juce::Label& label, int width) const;

    ProgressStrip progressBar;
    bool showNotes = false, showProgress = false;
    juce::Rectangle<int> card;
};

} // namespace orvelworks::update
