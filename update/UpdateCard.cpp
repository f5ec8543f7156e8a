/*
 * Draws the update checker's card: a dimmed layer over the whole parent with a rounded panel
 * holding a title, a body, the release notes, a progress strip with its line, and up to two
 * buttons. textsFor maps a CardFacts state to texts and flags. configure applies them, shows only
 * the parts with text, lays out and takes keyboard focus. refreshProgress updates just the bar and
 * its line during a download. Button clicks and keys go out through the onPrimary, onSecondary and
 * onKey callbacks.
 */
#include "update/UpdateCard.h"

#include "platform/PlatformInfo.h"

namespace orvelworks::update
{

namespace
{
    using State = CardState;

    constexpr float titleSize = 19.0f, bodySize = 14.5f, lineSize = 13.0f, notesSize = 14.0f;
    constexpr int buttonHeight = 34, buttonGap = 10, narrowestButton = 96, buttonPadding = 24;
    // Upper limit for the notes box, and its fallback height when the panel has too little room;
    // see resized.
    constexpr int tallestNotes = 150, shortNotes = 48;
    constexpr float dimming = 0.55f, corner = 10.0f;

    // The single ellipsis character, appended to the titles of steps that are still running.
    juce::String ellipsis() { return juce::String::charToString (static_cast<juce::juce_wchar> (0x2026)); }

    // Decimal megabytes with one decimal place: 2,345,678 bytes gives "2.3".
    juce::String megabytes (juce::int64 bytes) { return juce::String (static_cast<double> (bytes) / 1.0e6, 1); }
}

// The braces fill title, body, primary, secondary, notes and progress in that order, and any field
// left empty is hidden by configure. So Offer shows the notes, and Downloading and Verifying show
// the progress.
UpdateCard::Texts UpdateCard::textsFor (const CardFacts& c)
{
    // Falls back to a generic name when the release has none.
    const auto name = c.releaseName.isNotEmpty() ? c.releaseName : juce::String ("this plug-in");
    const auto& version = c.releaseVersion;
    const auto& current = c.currentVersion;
    switch (c.state)
    {
        case State::Checking:
            return { "Checking for updates" + ellipsis(), "Asking the Orvelworks update server for the latest version.", {}, "Cancel" };
        case State::Current:
            return { "You're up to date (" + current + ")", "There is no newer version of " + name + ".", "OK", {} };
        case State::Offer:
            return { "Version " + version + " is available", "You have " + current + ". What's new:", "Download and install", "Later", true };
        case State::Downloading:
            return { "Downloading " + name + " " + version + ellipsis(), "You can keep working while it downloads.", {}, "Cancel", false, true };
        case State::Verifying:
            return { "Checking the download" + ellipsis(), "Making sure it is exactly the signed release.", {}, {}, false, true };
        case State::ReadyToInstall:
            // On a platform where installers are not opened directly, the texts speak of the
            // installer's folder instead.
            if (! PlatformInfo::opensInstaller)
                return { "Close your DAW to finish",
                         "The installer's folder opens next. Save your session and quit your DAW (and any other app using " + name
                             + ") before you install it -- a plug-in that is in use cannot be replaced.",
                         "Open its folder", "Later" };
            return { "Close your DAW to finish",
                     "The installer opens next. Save your session and quit your DAW (and any other app using " + name
                         + ") before you click Install -- a plug-in that is in use cannot be replaced.",
                     "Open the installer", "Later" };
        case State::InstallerOpen:
            if (! PlatformInfo::opensInstaller)
                return { "The installer's folder is open",
                         "The installer is saved at " + c.installerPath + ". Save your work, close your DAW, then install it. " + name + " " + version
                             + " is ready the next time you open your DAW.",
                         "OK", {} };
            return { "The installer is open",
                     "Save your work, close your DAW, then follow the installer's steps. " + name + " " + version
                         + " is ready the next time you open your DAW.",
                     "OK", {} };
        case State::Notice:
            return { c.messageTitle, c.messageBody, "Open download page", "Close" };
        // Idle falls through to the empty Texts, so nothing on the card is visible.
        case State::Idle:
            break;
    }
    return {};
}

juce::String UpdateCard::progressText (const CardFacts& c)
{
    // Verifying has no byte count to show, so its line says what is being checked.
    if (c.state == State::Verifying)
        return "Checking size and checksum" + ellipsis();
    // For example, 1,200,000 received of 10,000,000 gives "1.2 of 10.0 MB".
    return megabytes (c.received) + " of " + megabytes (c.size) + " MB";
}

UpdateCard::UpdateCard()
{
    // The card takes focus so keys reach keyPressed, and it catches clicks itself so the editor
    // under the dimmed layer gets none.
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);

    title.setFont (juce::Font (titleSize, juce::Font::bold));
    body.setFont (juce::Font (bodySize));
    progressLine.setFont (juce::Font (lineSize));
    for (auto* label : { &title, &body })
        label->setJustificationType (juce::Justification::topLeft);
    progressLine.setJustificationType (juce::Justification::centredLeft);

    notes.setMultiLine (true, true);
    notes.setReadOnly (true);
    notes.setScrollbarsShown (true);
    notes.setCaretVisible (false);
    notes.setFont (juce::Font (notesSize));
    notes.setBorder ({ 8, 10, 8, 8 });

    primary.setComponentID ("primary");
    secondary.setComponentID ("secondary");
    for (auto* button : { &primary, &secondary })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The callbacks are looked up at click time, so they may be assigned after construction or
    // left empty.
    primary.onClick = [this] { if (onPrimary) onPrimary(); };
    secondary.onClick = [this] { if (onSecondary) onSecondary(); };

    // Every part starts hidden; configure decides which parts are shown.
    for (auto* child : std::initializer_list<juce::Component*> { &title, &body, &notes, &progressBar, &progressLine, &primary, &secondary })
        addChildComponent (child);
}

UpdateCard::~UpdateCard() = default;

void UpdateCard::configure (const CardFacts& facts)
{
    const auto texts = textsFor (facts);
    title.setText (texts.title, juce::dontSendNotification);
    body.setText (texts.body, juce::dontSendNotification);
    primary.setButtonText (texts.primary);
    secondary.setButtonText (texts.secondary);
    // A part is visible only when its text is non-empty, which is how textsFor's empty fields hide
    // labels and buttons.
    title.setVisible (texts.title.isNotEmpty());
    body.setVisible (texts.body.isNotEmpty());
    primary.setVisible (texts.primary.isNotEmpty());
    secondary.setVisible (texts.secondary.isNotEmpty());

    showNotes = texts.notes;
    // The notes in the face the look and feel gives the card's text.
    notes.setFont (getLookAndFeel().getLabelFont (body).withHeight (notesSize));
    // The placeholder keeps the notes box from looking blank when the release has no notes.
    notes.setText (facts.releaseNotes.isNotEmpty() ? facts.releaseNotes : juce::String ("(No release notes.)"), false);
    notes.setVisible (showNotes);

    showProgress = texts.progress;
    progressBar.setVisible (showProgress);
    progressLine.setVisible (showProgress);

    // Layout is run by hand because the size may not have changed, and the layout depends on the
    // visibility just set.
    refreshProgress (facts);
    resized();
    repaint();
    // Focus goes to the visible primary button, or else to the card itself, so keys go to the card
    // and not to the editor beneath.
    if (isShowing())
    {
        if (primary.isVisible())
            primary.grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

void UpdateCard::refreshProgress (const CardFacts& facts)
{
    progressBar.setProgress (facts.state == State::Verifying ? -1.0 : facts.progress);  // checking: unknown, the bar moves
    progressLine.setText (progressText (facts), juce::dontSendNotification);
}

// Returns the height of a label's text, wrapped by word at the given width in the look and feel's
// label font, plus 4 pixels. It returns 0 when the label is hidden, so hidden parts take no room.
int UpdateCard::textHeight (const juce::Label& label, int width) const
{
    if (! label.isVisible())
        return 0;
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    // The const_cast is needed because getLabelFont takes a non-const Label.
    text.append (label.getText(), getLookAndFeel().getLabelFont (const_cast<juce::Label&> (label)));
    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (width));
    return static_cast<int> (std::ceil (layout.getHeight())) + 4;
}

void UpdateCard::resized()
{
    // The panel is at most widest wide and 16 pixels in from each side. A 600-wide component gives
    // span 492, panel width 460 and text width 416; a 300-wide one gives 268 and 224.
    const auto span = std::min (getWidth(), widest);
    const auto w = span - 32, t = span - 76;
    const auto titleHeight = textHeight (title, t);
    const auto bodyHeight = textHeight (body, t);
    const auto buttons = primary.isVisible() || secondary.isVisible();

    // The panel's height without notes: the texts, plus fixed allowances for the gaps, the buttons
    // and the progress.
    const auto base = titleHeight + (bodyHeight > 0 ? bodyHeight + 8 : 0) + (buttons ? 54 : 0) + (showProgress ? 56 : 0) + 44;
    const auto most = getHeight() - 32;
    // The notes get the room that is left, up to tallestNotes, minus 10 for their gap. With less
    // than 58 left they get shortNotes, and the panel is clamped to most. For example, most 500
    // and base 200 give min(300, 150) - 10 = 140 and a panel height of 350.
    const auto notesHeight = showNotes ? (most - base >= 58 ? std::min (most - base, tallestNotes) - 10 : shortNotes) : 0;
    const auto height = std::min (base + (showNotes ? notesHeight + 10 : 0), most);
    card = juce::Rectangle<int> (w, height).withCentre (getLocalBounds().getCentre());

    auto inside = card.reduced (margin);
    // Each take removes up to h from the top but never more than remains, so a clamped panel
    // squeezes the lower parts to zero height.
    const auto take = [&inside] (int h) { return inside.removeFromTop (std::min (h, inside.getHeight())); };
    title.setBounds (take (titleHeight));
    take (8);
    body.setBounds (take (bodyHeight));
    take (10);
    notes.setBounds (showNotes ? take (notesHeight) : juce::Rectangle<int>());
    take (14);
    progressBar.setBounds (showProgress ? take (18) : juce::Rectangle<int>());
    take (6);
    progressLine.setBounds (showProgress ? take (18) : juce::Rectangle<int>());

    // The buttons sit on the panel's bottom row, right-aligned: primary at the right edge,
    // secondary to its left after buttonGap.
    auto row = card.reduced (margin).removeFromBottom (buttonHeight);
    const auto widthOf = [] (juce::TextButton& button)
    {
        const auto best = button.getBestWidthForHeight (buttonHeight);
        // Short labels get narrowestButton; longer ones get their best width plus buttonPadding.
        return best < 73 ? narrowestButton : best + buttonPadding;
    };
    if (primary.isVisible())
    {
        primary.setBounds (row.removeFromRight (widthOf (primary)));
        row.removeFromRight (buttonGap);
    }
    if (secondary.isVisible())
        secondary.setBounds (row.removeFromRight (widthOf (secondary)));
}

void UpdateCard::paint (juce::Graphics& g)
{
    // Dims the whole parent area, then fills the panel in the window background colour and draws a
    // faint contrasting outline.
    g.fillAll (juce::Colours::black.withAlpha (dimming));
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.setColour (background);
    g.fillRoundedRectangle (card.toFloat(), corner);
    g.setColour (background.contrasting().withAlpha (0.18f));
    // Inset by half a pixel so the 1-pixel outline falls inside the filled panel.
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), corner, 1.0f);
}

bool UpdateCard::keyPressed (const juce::KeyPress& key)
{
    // Without onKey the key is not taken, so it passes on.
    return onKey ? onKey (key) : false;
}

} // namespace orvelworks::update
