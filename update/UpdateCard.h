#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelworks::update
{

class UpdateChecker;

/** The update checker's card over the editor: the step's title and text, the release notes, the
    download's progress and up to two buttons, on a dimmed editor that takes no clicks meanwhile.
    It shows the checker's state; the checker acts on its buttons and keys. */
class UpdateCard : public juce::Component
{
public:
    explicit UpdateCard (UpdateChecker& checker);
    ~UpdateCard() override;

    /** Takes the texts and buttons of the checker's state. */
    void configure();

    /** The progress bar and its line, from the checker's count. */
    void refreshProgress();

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

private:
    int textHeight (const juce::Label& label, int width) const;

    UpdateChecker& checker;
    double progressValue = 0.0;
    juce::ProgressBar progressBar { progressValue };
    bool showNotes = false, showProgress = false;
    juce::Rectangle<int> card;
};

} // namespace orvelworks::update
