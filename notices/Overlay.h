#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvelnotices
{

/** The third-party notices, shown in a panel over the editor it covers. The text and its scroll
    view exist only while the panel is open (the text is large, and closed is the usual state):
    closing hides the panel at once and frees them a moment later, unless it was opened again. */
class Overlay : public juce::Component
{
public:
    static constexpr const char* title = "Third-party notices";
    static constexpr const char* resourceName = "THIRD-PARTY-NOTICES.txt";

    Overlay();
    ~Overlay() override;

    void open();
    void dismiss();

    /** The panel's rectangle for the overlay's bounds: centred, at least 200 x 160, at most
        720 x 560. */
    static juce::Rectangle<int> panelFor (juce::Rectangle<int> bounds);

    /** The embedded notices text, or empty when the build has none. */
    static juce::String noticesText();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;

    juce::Colour panelColour;
    juce::Colour textColour;
    juce::Colour buttonColour;

    juce::TextEditor* textView() const noexcept { return text.get(); }
    juce::TextButton* closeButton() const noexcept { return close.get(); }

private:
    std::unique_ptr<juce::TextEditor> text;
    std::unique_ptr<juce::TextButton> close;
    juce::WeakReference<Overlay>::Master masterReference;
    friend class juce::WeakReference<Overlay>;
};

/** Adds "Third-party notices…" to a menu; choosing it opens the overlay if it still exists. */
void addMenuItem (juce::PopupMenu& menu, Overlay& overlay);

} // namespace orvelnotices
