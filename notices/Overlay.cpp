/*
 * Shows the embedded third-party notices in a dimmed, rounded panel over whatever the overlay
 * covers. One box geometry, boxFor, feeds paint, resized and panelFor, so the drawn panel, the
 * child bounds and the click test agree. open builds the text view and the Close button on first
 * use and takes focus. dismiss hides the overlay at once and frees them on a later message-thread
 * turn.
 */
#include "notices/Overlay.h"

#include "OrvelNoticesData.h"

namespace orvelnotices
{

namespace
{
    constexpr int smallestWidth = 240, largestWidth = 760, smallestHeight = 200, largestHeight = 600;
    constexpr int margin = 40;  // the panel sits this much inside the clamped area
    constexpr int inset = 16;
    constexpr int titleHeight = 40;
    constexpr float titleSize = 15.0f, textSize = 12.0f, cornerRadius = 8.0f, dimming = 0.55f;

    struct Box
    {
        int x, y, outerWidth, outerHeight;  // PX, PY and the clamped B and E the panel is made from
    };

    // Clamps to the outer limits, then offsets by half the leftover plus half the margin, which
    // centres the smaller panel. For 1000 x 800 at the origin the box is 760 x 600 at x = (1000 -
    // 760 + 40) / 2 = 140, y = 120, so the panel is 140, 120, 720 x 560.
    Box boxFor (juce::Rectangle<int> bounds)
    {
        const auto b = juce::jlimit (smallestWidth, largestWidth, bounds.getWidth());
        const auto e = juce::jlimit (smallestHeight, largestHeight, bounds.getHeight());
        return { bounds.getX() + (bounds.getWidth() - b + margin) / 2, bounds.getY() + (bounds.getHeight() - e + margin) / 2, b, e };
    }
}

Overlay::Overlay()
{
    setVisible (false);
    // Focus lets Escape reach keyPressed, and clicks over the covered editor land here.
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
}

Overlay::~Overlay()
{
    // Cleared first so pending dismiss callbacks and menu items see a null reference.
    masterReference.clear();
}

juce::Rectangle<int> Overlay::panelFor (juce::Rectangle<int> bounds)
{
    const auto box = boxFor (bounds);
    return { box.x, box.y, box.outerWidth - margin, box.outerHeight - margin };
}

juce::String Overlay::noticesText()
{
    for (int i = 0; i < OrvelNoticesData::namedResourceListSize; ++i)
    {
        const auto* name = OrvelNoticesData::namedResourceList[i];
        // A matching entry with no data is passed over and the search goes on.
        if (juce::String (OrvelNoticesData::getNamedResourceOriginalFilename (name)) != resourceName)
            continue;
        int size = 0;
        if (const auto* data = OrvelNoticesData::getNamedResource (name, size); data != nullptr && size > 0)
            return juce::String::fromUTF8 (data, size);
    }
    return {};
}

void Overlay::open()
{
    if (text == nullptr)
    {
        text = std::make_unique<juce::TextEditor> ("Notices");
        text->setMultiLine (true, false);
        text->setReadOnly (true);
        text->setCaretVisible (false);
        text->setScrollbarsShown (true);
        text->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        text->setColour (juce::TextEditor::textColourId, textColour);
        text->setColour (juce::TextEditor::outlineColourId, textColour.withAlpha (0.2f));
        text->setColour (juce::TextEditor::focusedOutlineColourId, textColour.withAlpha (0.2f));
        text->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), textSize, juce::Font::plain));
        text->setBorder ({ 6, 8, 6, 6 });
        text->setText (noticesText(), false);
        text->moveCaretToTop (false);
        addAndMakeVisible (*text);

        close = std::make_unique<juce::TextButton> ("Close");
        close->setColour (juce::TextButton::buttonColourId, buttonColour);
        close->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        close->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        close->onClick = [this] { dismiss(); };
        addAndMakeVisible (*close);
    }

    // Lays the children out first: resized does nothing until both exist, and moving the caret
    // needs the final size.
    resized();
    if (text != nullptr)
        text->moveCaretToTop (false);  // the top of the text, now that it has its size
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
}

void Overlay::dismiss()
{
    setVisible (false);
    // Checking that the overlay is still hidden keeps a reopen before this runs from losing its
    // children. The weak reference covers an overlay destroyed meanwhile.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<Overlay> (this)]
    {
        if (auto* self = weak.get(); self != nullptr && ! self->isVisible())
        {
            self->text.reset();
            self->close.reset();
        }
    });
}

void Overlay::resized()
{
    if (text == nullptr || close == nullptr)
        return;
    const auto box = boxFor (getLocalBounds());
    // In the example box the text spans 156 to 844 and Close ends at 844, both 16 short of the
    // panel's right edge at 860.
    text->setBounds (box.x + inset, box.y + 44, box.outerWidth - 72, box.outerHeight - 140);
    close->setBounds (box.x + box.outerWidth - 152, box.y + box.outerHeight - 86, 96, 28);
}

void Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (dimming));
    const auto panel = panelFor (getLocalBounds());
    g.setColour (panelColour);
    g.fillRoundedRectangle (panel.toFloat(), cornerRadius);

    const auto box = boxFor (getLocalBounds());
    g.setColour (textColour);
    // The title in the face of the owner's dialogs (the default one where there is none).
    g.setFont (getLookAndFeel().getAlertWindowTitleFont().withHeight (titleSize).boldened());
    g.drawText (title, juce::Rectangle<int> (box.x + inset, box.y, box.outerWidth - 72, std::min (titleHeight, panel.getHeight())),
                juce::Justification::centredLeft, true);
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }
    return false;
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    // Only clicks outside the panel dismiss.
    if (! panelFor (getLocalBounds()).contains (event.getPosition()))
        dismiss();
}

void addMenuItem (juce::PopupMenu& menu, Overlay& overlay)
{
    // Choosing the item after the overlay is destroyed does nothing.
    menu.addItem (juce::String (juce::CharPointer_UTF8 ("Third-party notices\xe2\x80\xa6")),
                  [weak = juce::WeakReference<Overlay> (&overlay)]
                  {
                      if (auto* self = weak.get())
                          self->open();
                  });
}

} // namespace orvelnotices
