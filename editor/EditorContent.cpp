/*
 * Paints the editor's fixed backdrop: the scene art, the dark header and footer bars with thin
 * footer rules, the wordmark image scaled to a fixed height, and two header texts. The texts come
 * from titleLayout, which picks the largest font size at which the bold first text and the regular
 * second text fit side by side, then places them one space apart. paint rebuilds that layout on
 * every call from the stored fonts. The component keeps references to the scene, image and fonts,
 * so those must outlive it.
 */
#include "editor/EditorContent.h"

#include "editor/EditorLayout.h"
#include "kit/Palette.h"

#include <cmath>

namespace layout = editorlayout;

EditorContent::EditorContent (SceneArt& sceneArt, const juce::Image& mark, const spark::Fonts& editorFonts)
    : scene (sceneArt), wordmark (mark), fonts (editorFonts)
{
    // An opaque component tells JUCE to skip painting whatever lies behind it, so paint must cover
    // every pixel of its bounds.
    setOpaque (true);
}

void EditorContent::paint (juce::Graphics& g)
{
    const auto& colours = spark::palette();
    // The scene goes down first so the bars, rules, wordmark and texts all paint over it.
    scene.draw (g, { 0.0f, 0.0f });

    g.setColour (colours.background);
    g.fillRect (0, 0, layout::designWidth, layout::headerHeight);
    g.fillRect (0, layout::footerTop, layout::designWidth, layout::footerHeight);

    // The rules are translucent white drawn over the footer fill, so they take on the bar's colour
    // underneath.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    for (const auto x : layout::footerRules)
        g.fillRect (x, layout::footerRuleTop, 1, layout::footerRuleHeight);

    if (wordmark.isValid())
    {
        const auto& mark = wordmark;
        const auto height = layout::wordmarkBounds.getHeight();
        // The width keeps the picture's aspect ratio at the layout's fixed height: a 200 x 50
        // image at height 10 is drawn 40 wide.
        const auto width = static_cast<float> (mark.getWidth()) * height / static_cast<float> (mark.getHeight());
        // The saved state restores the resampling quality and opacity once this block ends, so the
        // texts below are drawn with the graphics context's earlier settings.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (mark, layout::wordmarkBounds.withWidth (width));
    }

    for (const auto& text : layout().texts)
        text.draw (g);
}

spark::Layout EditorContent::layout() const
{
    return titleLayout (fonts);
}

spark::Layout EditorContent::titleLayout (const spark::Fonts& fonts)
{
    constexpr float left = 24.0f, room = 234.0f, y = 21.0f, height = 14.0f;
    constexpr float largest = 9.5f, smallest = 7.5f, step = 0.25f, kerning = 0.1f;
    const juce::String brand ("PALEWICK"), product ("WRAITHTONE EFFECT");

    auto size = largest;
    // Steps the size down by 0.25 from 9.5 and stops at the first size where both texts plus the
    // left margin fit in 234 units. If the texts measure 205 at 9.0, then 205 + 24 = 229 fits and
    // 9.0 is kept. Because the loop only runs while the size is above 7.5, it is never measured at
    // 7.5 itself.
    for (; size > smallest; size -= step)
    {
        const auto width = fonts.get (true, size, kerning).getStringWidthFloat (brand + " ") + fonts.get (false, size, kerning).getStringWidthFloat (product);
        if (width + left <= room)
            break;
    }
    size = std::max (size, smallest);

    const auto bold = fonts.get (true, size, kerning);
    const auto regular = fonts.get (false, size, kerning);
    // Rounding the bold width up and adding one unit makes the first text's box at least as wide
    // as its text. The second text then starts one regular space after that box.
    const auto firstWidth = std::ceil (bold.getStringWidthFloat (brand)) + 1.0f;
    const auto x2 = firstWidth + left + regular.getStringWidthFloat (" ");

    spark::Layout result;
    result.texts.push_back ({ brand, bold, { left, y, firstWidth, height }, juce::Justification::centredLeft, spark::palette().text });
    // The second text's box runs from x2 to the right edge of the 234-unit room, so whatever width
    // is left over goes to it.
    result.texts.push_back ({ product, regular, { x2, y, room - x2, height }, juce::Justification::centredLeft, spark::palette().textDim });
    return result;
}
