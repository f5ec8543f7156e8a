#pragma once

#include "kit/Fonts.h"
#include "kit/SceneArt.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Everything the editor shows, in design units: the painted scene, the header and footer bars
    with the maker's wordmark and the product line; the controls are its children. */
class EditorContent : public juce::Component
{
public:
    EditorContent (SceneArt& scene, const juce::Image& wordmark, const spark::Fonts& fonts);

    void paint (juce::Graphics& g) override;

    /** The texts it paints, in the editor's fonts. */
    spark::Layout layout() const;

    /** The header's product line fitted into its 234 units. */
    static spark::Layout titleLayout (const spark::Fonts& fonts);

private:
    SceneArt& scene;
    const juce::Image& wordmark;
    const spark::Fonts& fonts;
};
