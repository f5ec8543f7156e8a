/*
 * Restyles JUCE's LookAndFeel_V4 with the palette's colours and the editor's Fonts: buttons, alert
 * windows, text editors, labels, popup menus and tooltips. The constructor maps JUCE colour ids to
 * palette colours once, while the draw methods read palette() on each call. Popup-menu sizing and
 * drawing both multiply by the member scale, so the sizes asked for and the shapes drawn agree at
 * any window size. Tooltip bounds and tooltip drawing build their text with the same
 * tooltipLayout, so the box fits the drawn text.
 */
#include "editor/LookAndFeel.h"

#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace spark
{

namespace
{
    constexpr float buttonCorner = 6.0f;
    constexpr float alertCorner = 10.0f;
    constexpr float textEditorCorner = 5.0f;
    constexpr float tooltipCorner = 6.0f;
    constexpr float tooltipWidth = 320.0f;

    int rounded (float v) { return juce::roundToInt (v); }
}

LookAndFeel::LookAndFeel (Fonts f) : fonts (std::move (f))
{
    const auto& c = palette();
    // Mapping each JUCE colour id to a palette colour lets stock widgets that paint with
    // findColour pick up the palette without a custom draw method.
    const std::pair<int, juce::Colour> ids[] = {
        { juce::PopupMenu::backgroundColourId, c.panel },
        { juce::PopupMenu::textColourId, c.text },
        { juce::PopupMenu::headerTextColourId, c.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, c.text },
        { juce::PopupMenu::highlightedTextColourId, c.textOnLight },
        { juce::AlertWindow::backgroundColourId, c.panel },
        { juce::AlertWindow::textColourId, c.text },
        { juce::AlertWindow::outlineColourId, c.outline },
        { juce::TextButton::buttonColourId, c.surface },
        { juce::TextButton::buttonOnColourId, c.text },
        { juce::TextButton::textColourOffId, c.text },
        { juce::TextButton::textColourOnId, c.textOnLight },
        { juce::TextEditor::backgroundColourId, c.surface },
        { juce::TextEditor::textColourId, c.text },
        { juce::TextEditor::outlineColourId, c.outline },
        { juce::TextEditor::focusedOutlineColourId, c.accent },
        { juce::TextEditor::highlightColourId, c.accent.withAlpha (0.3f) },
        { juce::CaretComponent::caretColourId, c.accent },
        { juce::ScrollBar::thumbColourId, c.textDim.withAlpha (0.5f) },
        { juce::ResizableWindow::backgroundColourId, c.panel },
        { juce::Label::textColourId, c.text },
        { juce::TooltipWindow::backgroundColourId, c.panel },
        { juce::TooltipWindow::textColourId, c.text },
        { juce::TooltipWindow::outlineColourId, c.outline },
    };
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}

juce::MouseCursor LookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // Buttons, combo boxes and sliders get a pointing hand cursor; every other component keeps the
    // base class's choice.
    if (dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::ComboBox*> (&component) != nullptr
        || dynamic_cast<juce::Slider*> (&component) != nullptr)
        return juce::MouseCursor::PointingHandCursor;
    return juce::LookAndFeel_V4::getMouseCursorFor (component);
}

bool LookAndFeel::isPrimary (juce::Button& button)
{
    // A button counts as primary when it is toggled on, has the component ID "primary", or reads
    // "Save" or "OK". It is then drawn light with dark text.
    return button.getToggleState() || button.getComponentID() == "primary" || button.getButtonText() == "Save"
        || button.getButtonText() == "OK";
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto& c = palette();
    const auto b = button.getLocalBounds().toFloat();
    // The face is inset one pixel on each side, and the sizes are clamped at zero so a button
    // narrower than two pixels yields an empty face instead of a negative one.
    const juce::Rectangle<float> face (b.getX() + 1.0f, b.getY() + 1.0f, std::max (b.getWidth() - 2.0f, 0.0f), std::max (b.getHeight() - 2.0f, 0.0f));
    const auto primary = isPrimary (button);
    auto fill = primary ? c.text : c.surface;
    // Pressed darkens the fill by 15 % and takes precedence over hover. Hover darkens a primary
    // button slightly and switches a normal one to the hover surface.
    if (down)
        fill = fill.darker (0.15f);
    else if (highlighted)
        fill = primary ? fill.darker (0.08f) : c.surfaceHover;
    g.setColour (fill);
    g.fillRoundedRectangle (face, buttonCorner);
    g.setColour (primary ? c.text : c.surfaceRaised);
    g.drawRoundedRectangle (face, buttonCorner, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 55 % of the button height, capped at 15: a 20-high button gets 11, while a
    // 40-high one would get 22 and is capped to 15.
    return fonts.get (true, std::min (0.55f * static_cast<float> (buttonHeight), 15.0f), 0.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto b = button.getLocalBounds();
    g.setFont (getTextButtonFont (button, b.getHeight()));
    g.setColour (isPrimary (button) ? palette().textOnLight : palette().text);
    // The text is inset 6 horizontally and 2 vertically and fitted onto a single line.
    g.drawFittedText (button.getButtonText(), { b.getX() + 6, b.getY() + 2, std::max (b.getWidth() - 12, 0), std::max (b.getHeight() - 4, 0) },
                      juce::Justification::centred, 1);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto& c = palette();
    const auto b = window.getLocalBounds().toFloat();
    g.setColour (c.panel);
    g.fillRoundedRectangle (b, alertCorner);
    g.setColour (c.outline);
    g.drawRoundedRectangle (b.reduced (0.5f), alertCorner, 1.0f);
    g.setColour (c.accent);
    // A short accent bar, 28 wide and 2 high, sits 6 units above the message text area.
    g.fillRect (juce::Rectangle<float> (20.0f, static_cast<float> (textArea.getY()) - 6.0f, 28.0f, 2.0f));
    g.setColour (c.text);
    layout.draw (g, textArea.toFloat());
}

int LookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return fonts.get (true, 17.0f, 0.0f); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return fonts.get (false, 15.0f, 0.0f); }
juce::Font LookAndFeel::getAlertWindowFont() { return fonts.get (false, 14.0f, 0.0f); }

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().surface);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), textEditorCorner);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // hasKeyboardFocus (true) also counts focus held by a child, so the outline turns accent while
    // the editor or any part of it is focused.
    g.setColour (editor.hasKeyboardFocus (true) ? palette().accent : palette().outline);
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f, textEditorCorner, 1.2f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    // The border follows the scale: at 1.5 it is 9 pixels.
    return rounded (6.0f * scale);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette().panel);
    g.setColour (palette().outline);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return fonts.get (false, 15.0f * scale, 0.0f);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    const auto k = scale;
    if (isSeparator)
    {
        // Separators take a fixed 50 width and 9k height, so at k = 1 a separator is 9 high.
        idealWidth = 50;
        idealHeight = rounded (9.0f * k);
        return;
    }
    if (standardMenuItemHeight < 0)
    {
        // A section header: the framework enlarges this answer by half in height and a quarter in
        // width, which lands it at 24k high and 30k + the text wide.
        const auto header = fonts.get (true, 11.5f * k, 0.12f);
        idealHeight = rounded (16.0f * k);
        idealWidth = rounded (0.8f * (30.0f * k + header.getStringWidthFloat (text.toUpperCase())));
        return;
    }
    // Regular items are measured in the bold face because ticked items are drawn bold, so a ticked
    // label still fits its width.
    idealHeight = rounded (28.0f * k);
    idealWidth = rounded (70.0f * k + fonts.get (true, 15.0f * k, 0.0f).getStringWidthFloat (text));
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                                     bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    const auto& c = palette();
    const auto k = scale;
    const auto a = area.toFloat();

    if (isSeparator)
    {
        g.setColour (c.divider);
        const auto left = a.getX() + 10.0f * k;
        g.fillRect (juce::Rectangle<float> (left, a.getCentreY() - 0.5f, std::max (a.getRight() - 10.0f * k - left, 0.0f), 1.0f));
        return;
    }

    // Each item's face is inset 3k at both sides and one pixel at top and bottom, so neighbouring
    // highlights do not touch.
    const juce::Rectangle<float> r (a.getX() + 3.0f * k, a.getY() + 1.0f, std::max (a.getWidth() - 6.0f * k, 0.0f), std::max (a.getHeight() - 2.0f, 0.0f));
    // Disabled items are never highlighted, even under the mouse.
    const auto lit = isActive && isHighlighted;
    if (lit)
    {
        g.setColour (c.text);
        g.fillRoundedRectangle (r, 4.0f * k);
    }
    const auto ink = lit ? c.textOnLight : isActive ? c.text : c.textDim.withAlpha (0.55f);

    auto column = r;
    // The left 22k column is reserved whether or not the item is ticked, so all labels in a menu
    // line up.
    const auto tick = column.removeFromLeft (std::min (r.getWidth(), 22.0f * k));
    if (isTicked)
    {
        g.setColour (lit ? c.textOnLight : c.accent);
        g.fillEllipse (juce::Rectangle<float> (7.0f * k, 7.0f * k).withCentre (tick.getCentre()));
    }

    if (hasSubMenu)
    {
        // The chevron sits in the right 24k zone, centred in its width less 6k, and that zone is
        // removed from the text column.
        const auto zone = column.removeFromRight (std::min (column.getWidth(), 24.0f * k));
        const auto m = r.getCentreY();
        const auto cx = zone.getX() + std::max (zone.getWidth() - 6.0f * k, 0.0f) / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (cx - 2.5f * k, m - 4.5f * k);
        chevron.lineTo (cx + 2.5f * k, m);
        chevron.lineTo (cx - 2.5f * k, m + 4.5f * k);
        g.setColour (ink);
        g.strokePath (chevron, juce::PathStrokeType (1.6f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (ink);
    // A ticked item's label is drawn bold, which is why the sizing above measures in bold.
    g.setFont (fonts.get (isTicked, 15.0f * k, 0.0f));
    g.drawFittedText (text, column.reduced (2.0f * k, 0.0f).toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (fonts.get (false, 13.0f * k, 0.0f));
        g.setColour (ink.withMultipliedAlpha (0.7f));
        // The shortcut text is right-aligned in the same column as the label, in smaller, fainter
        // type.
        g.drawText (shortcutKeyText, column.reduced (6.0f * k, 0.0f), juce::Justification::centredRight, true);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    const auto k = scale;
    const auto a = area.toFloat();
    g.setFont (fonts.get (true, 11.5f * k, 0.12f));
    g.setColour (palette().textDim);
    const auto box = juce::Rectangle<float>::leftTopRightBottom (a.getX() + 21.0f * k, a.getY() + 6.0f * k, a.getRight(), a.getBottom() - 2.0f * k);
    g.drawFittedText (sectionName.toUpperCase(), box.toNearestInt(), juce::Justification::centredLeft, 1);
}

void LookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    g.fillAll (palette().panel);
    const auto cx = static_cast<float> (width) / 2.0f;
    const auto cy = static_cast<float> (height) / 2.0f;
    // flip mirrors the triangle vertically: the scroll-up arrow's apex is at cy - 2.5 and the
    // scroll-down arrow's at cy + 2.5.
    const auto flip = isScrollUpArrow ? 1.0f : -1.0f;
    juce::Path triangle;
    triangle.addTriangle (cx - 5.0f, cy + 2.5f * flip, cx + 5.0f, cy + 2.5f * flip, cx, cy - 2.5f * flip);
    g.setColour (palette().textDim);
    g.fillPath (triangle);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    const auto own = label.getFont();
    // Only labels still using JUCE's default sans-serif face are switched to the editor's font, at
    // the same height and weight. A label given a face of its own keeps it.
    if (own.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return fonts.get (own.isBold(), own.getHeight(), 0.0f);
    return own;
}

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text) const
{
    const auto lineBreak = text.indexOfChar ('\n');
    const auto title = lineBreak < 0 ? text : text.substring (0, lineBreak);
    // The body keeps its leading newline, so it starts on a new line under the title when both are
    // appended to one string.
    const auto body = lineBreak < 0 ? juce::String() : text.substring (lineBreak);

    juce::AttributedString styled;
    styled.setWordWrap (juce::AttributedString::byWord);
    styled.append (title, fonts.get (true, 14.0f, 0.0f), palette().text);
    if (body.isNotEmpty())
        styled.append (body, fonts.get (false, 13.5f, 0.0f), palette().textDim);

    juce::TextLayout layout;
    // Text wraps by word at 320 units, so the layout's width is at most that.
    layout.createLayout (styled, tooltipWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse, juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    // The padding of 12 per side and 8 top and bottom matches the inset drawTooltip uses, so the
    // drawn text fills the box exactly.
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 24;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 16;
    // The box opens toward the parent's centre. With the mouse in the right half it is placed to
    // the left of the pointer, and in the lower half above it.
    const auto x = mouse.x > parentArea.getCentreX() ? mouse.x - 12 - w : mouse.x + 24;
    const auto y = mouse.y > parentArea.getCentreY() ? mouse.y - 6 - h : mouse.y + 6;
    // Moving the box inside the parent area and then intersecting with it keeps it inside and
    // never larger than that area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea).getIntersection (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    g.setColour (palette().panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, tooltipCorner);
    g.setColour (palette().outline);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), tooltipCorner, 1.0f);
    tooltipLayout (text).draw (g, { 12.0f, 8.0f, std::max (w - 24.0f, 0.0f), std::max (h - 16.0f, 0.0f) });
}

} // namespace spark
