/*
 * Renders the editor through EditorSnapshot from command-line-style arguments and compares each
 * result, pixel by pixel, with a committed reference picture of the same size. compare reduces two
 * images to a count of clearly differing pixels and a mean difference. The same measure is also
 * shown to notice a single changed setting. Parsing and rendering must refuse bad requests with an
 * exact message.
 */
#include "tests/editor/EditorFixture.h"
#include "tools/snapshot/EditorSnapshot.h"

#include <cstdlib>

// The editor as a user sees it, compared with pictures a person has looked at and committed
// (scripts/update-snapshots.sh makes them again, on purpose; a test run never does).

namespace
{
    // One reference picture and the arguments that make EditorSnapshot render it, in the same form
    // parse takes from a command line.
    struct Reference
    {
        const char* file;
        juce::StringArray arguments;
    };

    // The entries cover different scales and overlays: a preset with several values set, a
    // tooltip, three menus and an update card.
    const Reference references[] = {
        { "editor-1x.png", {} },
        { "editor-2x-banshee-live.png", { "--scale", "2", "--preset", "5", "--set", "type=1", "--set", "live=1", "--set", "bypass=1" } },
        { "editor-0.75x.png", { "--scale", "0.75", "--set", "mix=0.35", "--set", "haunt=0" } },
        { "editor-1.5x-tooltip.png", { "--scale", "1.5", "--tooltip", "Live" } },
        { "editor-1x-menu.png", { "--menu", "full" } },
        { "editor-1.5x-settings.png", { "--scale", "1.5", "--menu", "settings" } },
        { "editor-1x-update-offer.png", { "--card", "offer" } },
    };

    /** Pixels whose channels differ by more than a glyph's anti-aliasing could, in parts per
        thousand, and the mean difference in levels. */
    struct Difference
    {
        // The number of pixels whose largest channel difference exceeds 24, per 1000 pixels.
        double differingPerMille = 0.0;
        // The mean, over all pixels, of the largest channel difference in 0–255 levels.
        double meanLevels = 0.0;
    };

    // Walks every pixel of a and reads the same coordinates in b, so b must be at least as large;
    // the reference test asserts equal bounds first.
    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        Difference d;
        juce::int64 differing = 0;
        double sum = 0.0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                // Only the largest of the three channel differences counts. A pixel off by 30 in
                // red and by nothing elsewhere adds 30 to the sum and one to the differing count.
                const auto most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                sum += most;
                differing += most > 24 ? 1 : 0;
            }
        const auto pixels = static_cast<double> (a.getWidth()) * a.getHeight();
        d.differingPerMille = 1000.0 * static_cast<double> (differing) / pixels;
        d.meanLevels = sum / pixels;
        return d;
    }
}

using Snapshot = wrtx::testing::EditorFixture;

TEST_F (Snapshot, TheEditorLooksLikeItsReferencePictures)
{
    for (const auto& reference : references)
    {
        SCOPED_TRACE (reference.file);
        EditorSnapshot::Request request;
        juce::String error;
        // On failure parse leaves its message in error. ASSERT returns from the whole test, so
        // later references are not checked.
        ASSERT_TRUE (EditorSnapshot::parse (reference.arguments, request, error)) << error;
        const auto rendered = EditorSnapshot::render (request, error);
        ASSERT_TRUE (rendered.isValid()) << error;

        // The picture is only read here, never written, so a missing file fails at the next line.
        const auto expected = juce::ImageFileFormat::loadFrom (juce::File (WRTX_REFERENCE_FOLDER).getChildFile (reference.file));
        ASSERT_TRUE (expected.isValid()) << "no reference picture";
        // The sizes must match exactly, because compare indexes expected with rendered's
        // coordinates.
        ASSERT_EQ (rendered.getBounds(), expected.getBounds());
        const auto difference = compare (rendered, expected);
        // The limits are fewer than 2 pixels in 1000 past the 24-level threshold, and a mean under
        // one level.
        EXPECT_LT (difference.differingPerMille, 2.0);
        EXPECT_LT (difference.meanLevels, 1.0);
    }
}

TEST_F (Snapshot, TheSameComparisonSeesAChangedSetting)
{
    EditorSnapshot::Request request;
    juce::String error;
    // A default-constructed request renders the editor as if no arguments were given; only haunt
    // differs between the two renders.
    const auto defaults = EditorSnapshot::render (request, error);
    request.values.set ("haunt", "1");
    const auto turned = EditorSnapshot::render (request, error);
    ASSERT_TRUE (defaults.isValid() && turned.isValid()) << error;
    EXPECT_GT (compare (defaults, turned).differingPerMille, 0.5);  // one knob's arc and text
}

TEST_F (Snapshot, BadRequestsAreRefusedWithAReason)
{
    struct Case { juce::StringArray arguments; const char* error; };
    const Case cases[] = {
        { { "--scale", "x" }, "--scale wants a number from 0.25 to 4." },
        { { "--set", "haunt" }, "--set wants ID=VALUE." },
        { { "--bogus" }, "Unknown option --bogus." },
        { { "--tooltip" }, "--tooltip wants a control's name." },
        { { "--audio" }, "--audio wants a file." },
        { { "--at", "soon" }, "--at wants a time in seconds." },
        { { "--menu" }, "--menu wants presets, full, settings or learn:ID." },
        { { "--card", "installing" }, "--card wants checking, current, offer, downloading, verifying, ready, open or notice." },
    };
    for (const auto& c : cases)
    {
        EditorSnapshot::Request request;
        juce::String error;
        // Each case starts from a fresh request; parse must return false and set error to exactly
        // the message listed.
        EXPECT_FALSE (EditorSnapshot::parse (c.arguments, request, error));
        EXPECT_EQ (error, c.error);
    }

    EditorSnapshot::Request request;
    juce::String error;
    // These errors come from render, not parse, because the fields are set directly. Each field is
    // cleared before the next is tried, so only one error is in play at a time.
    request.preset = "No Such Ghost";
    EXPECT_FALSE (EditorSnapshot::render (request, error).isValid());
    EXPECT_EQ (error, "There is no factory preset \"No Such Ghost\"; give a name or a number from 0 to 13.");
    request.preset = {};
    request.values.set ("loudness", "1");
    EXPECT_FALSE (EditorSnapshot::render (request, error).isValid());
    // Only the start of the message is fixed; the IDs after whisper are not checked.
    EXPECT_TRUE (error.startsWith ("Unknown parameter ID \"loudness\"; the IDs are haunt, whisper,")) << error;
    request.values.clear();
    request.tooltip = "Volume";
    EXPECT_FALSE (EditorSnapshot::render (request, error).isValid());
    EXPECT_EQ (error, "There is no control named \"Volume\" with a tooltip.");
    request.tooltip = {};
    request.menu = "learn:volume";
    EXPECT_FALSE (EditorSnapshot::render (request, error).isValid());
    EXPECT_EQ (error, "There is no control \"volume\" with a learn menu.");
}
