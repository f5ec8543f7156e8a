/*
 * Tests the notices overlay: how the embedded notices text is looked up, how the panel is sized
 * and placed, and how the overlay opens, closes and frees its parts. OverlayOn adds an overlay as
 * a hidden child that fills a parent, the way the editor holds it, and pressAt builds a one-click
 * mouse event at a point. The text view and Close button exist only once open() has run. dismiss()
 * hides the overlay at once but frees them later on the message loop, unless open() comes first.
 * Tests therefore pump messages with runMessagesUntil before checking what is left.
 */
#include "notices/Overlay.h"
#include "tests/support/MessageLoop.h"

#include "OrvelNoticesData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    /** An overlay on a parent of a size, as the editor holds it. */
    struct OverlayOn
    {
        explicit OverlayOn (int width, int height)
        {
            parent.setSize (width, height);
            // addChildComponent leaves the overlay invisible, so it starts closed.
            parent.addChildComponent (overlay);
            overlay.setBounds (parent.getLocalBounds());
        }
        juce::Component parent;
        orvelnotices::Overlay overlay;
    };

    juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p)
    {
        // Both the originator and the event component are c, the position is p, and it counts as a
        // single click.
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
                 juce::Time::getCurrentTime(), 1, false };
    }
}

TEST (Notices, TheTextIsFoundByItsResourceNameOnly)
{
    int size = -1;
    // The lookup succeeds only for the exact resource name, and size is written back through the
    // reference.
    const auto* data = OrvelNoticesData::getNamedResource ("THIRDPARTYNOTICES_txt", size);
    ASSERT_NE (data, nullptr);
    EXPECT_GT (size, 10000);
    EXPECT_STREQ (OrvelNoticesData::getNamedResourceOriginalFilename ("THIRDPARTYNOTICES_txt"), "THIRD-PARTY-NOTICES.txt");
    // The empty name, the original filename, a change of case and the resource table's own name
    // must all miss. Presetting size to -1 checks that each miss also resets size to 0.
    for (const auto* other : { "", "THIRD-PARTY-NOTICES.txt", "thirdpartynotices_txt", "BinaryData" })
    {
        size = -1;
        EXPECT_EQ (OrvelNoticesData::getNamedResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0);
        EXPECT_EQ (OrvelNoticesData::getNamedResourceOriginalFilename (other), nullptr) << other;
    }

    const auto text = orvelnotices::Overlay::noticesText();
    EXPECT_TRUE (text.startsWith ("Palewick Wraithtone Effect: third-party notices"));
    // The text's UTF-8 byte count equals the resource size, so decoding neither drops nor adds
    // bytes.
    EXPECT_EQ (text.getNumBytesAsUTF8(), static_cast<size_t> (OrvelNoticesData::THIRDPARTYNOTICES_txtSize));
}

TEST (Notices, ThePanelKeepsItsLimitsOnSmallAndLargeEditors)
{
    struct Case { juce::Rectangle<int> bounds, panel; };
    // The panel is the bounds inset by 20 on each side, capped at 720 x 560, at least 200 x 160,
    // and centred. On 960 x 600 that gives x (960-720)/2 = 120 and y 20. On 100 x 100 the minimum
    // overhangs to -50, -30. Offset bounds carry through, so 10, 20 gives 30, 40.
    const Case cases[] = {
        { { 0, 0, 100, 100 }, { -50, -30, 200, 160 } },     // smaller than the minimum: overhangs
        { { 0, 0, 960, 600 }, { 120, 20, 720, 560 } },
        { { 0, 0, 1920, 1200 }, { 600, 320, 720, 560 } },   // never larger than 720 x 560
        { { 10, 20, 240, 200 }, { 30, 40, 200, 160 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (orvelnotices::Overlay::panelFor (c.bounds), c.panel) << c.bounds.toString();

    OverlayOn on (960, 600);
    on.overlay.open();
    // 16 in from the panel's left and 44 down; the Close button 16 in from its right, 18 above its foot.
    EXPECT_EQ (on.overlay.textView()->getBounds(), juce::Rectangle<int> (136, 64, 688, 460));
    EXPECT_EQ (on.overlay.closeButton()->getBounds(), juce::Rectangle<int> (728, 534, 96, 28));
}

TEST (Notices, OpensClosesAndFreesItsTextUnlessReopenedFirst)
{
    OverlayOn on (960, 600);
    EXPECT_EQ (on.overlay.textView(), nullptr) << "nothing exists while closed";
    on.overlay.open();
    ASSERT_NE (on.overlay.textView(), nullptr);
    EXPECT_TRUE (on.overlay.isVisible());
    EXPECT_TRUE (on.overlay.textView()->getText().contains ("Rubber Band"));
    EXPECT_TRUE (on.overlay.textView()->isReadOnly());
    // Long lines scroll rather than wrap.
    EXPECT_GT (on.overlay.textView()->getTextWidth(), on.overlay.textView()->getWidth());

    // Reopened before the clean-up runs: the same text editor stays.
    auto* first = on.overlay.textView();
    on.overlay.dismiss();
    EXPECT_FALSE (on.overlay.isVisible());
    on.overlay.open();
    // A predicate that is never true pumps messages for the full 50 ms, giving the pending
    // clean-up its chance to run.
    wrtx::testing::runMessagesUntil ([] { return false; }, std::chrono::milliseconds (50));  // the clean-up runs
    EXPECT_EQ (on.overlay.textView(), first);
    EXPECT_TRUE (on.overlay.textView()->getText().contains ("JUCE"));

    // Closed and left closed: freed.
    on.overlay.dismiss();
    // Left closed, the deferred clean-up frees both the text view and the Close button.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return on.overlay.textView() == nullptr; }));
    EXPECT_EQ (on.overlay.closeButton(), nullptr);
}

TEST (Notices, EscapeAndAClickOutsideThePanelClose)
{
    OverlayOn on (960, 600);
    on.overlay.open();
    // Other keys are not consumed and leave the overlay open, while Escape is consumed and closes
    // it.
    EXPECT_FALSE (on.overlay.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (on.overlay.isVisible());
    EXPECT_TRUE (on.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (on.overlay.isVisible());

    on.overlay.open();
    on.overlay.mouseDown (pressAt (on.overlay, { 480.0f, 30.0f }));  // inside the panel's title row
    EXPECT_TRUE (on.overlay.isVisible());
    // The point 20, 300 lies left of the panel, which starts at x 120, so this click closes the
    // overlay.
    on.overlay.mouseDown (pressAt (on.overlay, { 20.0f, 300.0f }));
    EXPECT_FALSE (on.overlay.isVisible());

    on.overlay.open();
    on.overlay.closeButton()->triggerClick();
    // The Close button's effect only shows after the message loop runs, so the test waits for it.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return ! on.overlay.isVisible(); }));
}

TEST (Notices, TheMenuItemOpensTheOverlayAndDoesNothingOnceItIsGone)
{
    juce::PopupMenu menu;
    auto on = std::make_unique<OverlayOn> (960, 600);
    orvelnotices::addMenuItem (menu, on->overlay);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    const auto item = it.getItem();
    // Character 0x2026 is a horizontal ellipsis appended to the label.
    EXPECT_EQ (item.text, juce::String ("Third-party notices") + juce::String::charToString (0x2026));
    ASSERT_TRUE (item.action != nullptr);
    item.action();
    EXPECT_TRUE (on->overlay.isVisible());

    // The action is called after the overlay is destroyed, and it must do nothing. The test only
    // checks that nothing goes wrong.
    on.reset();
    item.action();  // the editor closed with its menu open: nothing happens
}
