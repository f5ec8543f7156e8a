/*
 * Checks the veil and logo views' cached animation frames against pixel rules rather than stored
 * images. VeilAt gives a veil its bounds over a SceneArt and builds it at one pixel scale. paintAt
 * renders any view through a scale transform, and samePixels compares two images pixel by pixel,
 * so a frame can be checked against another frame or against a blend worked out by overdriven.
 * Each view needs its bounds set and build(scale) called before its frames or glows are read.
 * Painting at another scale makes the veil rebuild for that scale.
 */
#include "kit/LogoView.h"
#include "kit/Palette.h"
#include "kit/VeilView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The veil's place in the editor. The glow test subtracts this origin, 410, 150, to turn
    // editor points into veil coordinates.
    const juce::Rectangle<int> veilBounds { 410, 150, 200, 250 };
    // 400 x 104, the same size as the RGB target the logo is painted into at the end of the
    // glow-frame test.
    const juce::Rectangle<int> logoBounds { 280, 44, 400, 104 };

    /** Paints a view as the editor would at a pixel scale. */
    juce::Image paintAt (juce::Component& view, float scale)
    {
        // The image is the view's size times the scale, rounded, so a 200 x 250 veil at scale 2
        // gives 400 x 500. The final true clears it, so anything the view leaves unpainted stays
        // fully transparent.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (view.getWidth()) * scale),
                           juce::roundToInt (static_cast<float> (view.getHeight()) * scale), true);
        juce::Graphics g (image);
        // With this transform the view paints in its own point coordinates while landing on device
        // pixels. The view can see the new scale through it, which the rebuild test relies on.
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paint (g);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes never match, and checking this first keeps the loop from
        // reading outside b.
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** What the last frame makes of a dark pixel: the light added 1.2 times at full weight. */
    int overdriven (int dark, int lit, float weight)
    {
        // The expected channel is dark + weight * (lit - dark), rounded to nearest and clamped to
        // 0..255. For example, dark 40, lit 140, weight 1.2 gives 160, and dark 200, lit 250,
        // weight 1.2 gives 260, which clamps to 255.
        return juce::jlimit (0, 255, static_cast<int> (std::nearbyint (static_cast<float> (dark) + static_cast<float> (lit - dark) * weight)));
    }

    struct VeilAt
    {
        // The bounds are set before build, and at scale 2 the 200-point-wide veil's frames come
        // out 400 pixels wide.
        explicit VeilAt (float s) : scale (s) { veil.setBounds (veilBounds); veil.build (scale); }
        SceneArt scene;
        motion::VeilView veil { scene };
        float scale;
    };
}

TEST (Veil, FramesAreClampedAndMadeOnce)
{
    VeilAt at (1.0f);
    ASSERT_TRUE (at.veil.hasLight());
    // Frame indices are clamped to 0..11, so -3 reads as 0 and 20 reads as 11. The third check
    // shows that the two ends really differ, so the clamp is not returning one image for every
    // index.
    EXPECT_TRUE (samePixels (at.veil.frame (-3), at.veil.frame (0)));
    EXPECT_TRUE (samePixels (at.veil.frame (20), at.veil.frame (11)));
    EXPECT_FALSE (samePixels (at.veil.frame (11), at.veil.frame (0)));
    // Cached: the same image, not a new one, the second time.
    EXPECT_EQ (at.veil.frame (7).getPixelData(), at.veil.frame (7).getPixelData());
}

TEST (Veil, TheLastFrameIsTheLitSceneOverdrivenWithItsRimFadedIntoTheScene)
{
    // Both scales are run, so the 30-point ramp is covered at 30 and at 60 pixels, and both the 1x
    // and the 2x pictures are used.
    for (const auto scale : { 1.0f, 2.0f })
    {
        VeilAt at (scale);
        const auto dark = at.veil.frame (0);
        const auto full = at.veil.frame (11);
        const auto lit = SceneArt::image (scale > 1.5f ? "lit@2x.jpg" : "lit@1x.jpg");
        const auto scene = scale > 1.5f ? at.scene.scene2x : at.scene.scene1x;
        // The veil's origin inside the scene pictures, in pixels. At scale 2 this is 820, 220.
        const auto x0 = juce::roundToInt (410.0f * scale), y0 = juce::roundToInt (110.0f * scale);
        const auto w = full.getWidth(), h = full.getHeight();

        // The border is the dark scene, exactly.
        for (int x = 0; x < w; ++x)
        {
            // The top row, the bottom row and the left column of the last frame must equal frame 0
            // exactly, so no light shows at the very edge.
            EXPECT_EQ (full.getPixelAt (x, 0), dark.getPixelAt (x, 0));
            EXPECT_EQ (full.getPixelAt (x, h - 1), dark.getPixelAt (x, h - 1));
        }
        for (int y = 0; y < h; ++y)
            EXPECT_EQ (full.getPixelAt (0, y), dark.getPixelAt (0, y));

        // Inside the rim: the light 1.2 times over the dark picture; half way into the rim, weight
        // smoothstep(0.5) = 0.5 of that.
        const auto ramp = 30.0f * scale;
        // Two inner points take the full 1.2 weight. The third sits half way across the ramp (15
        // px at scale 1, 30 px at scale 2), where smoothstep gives 0.5, so its weight is 0.6.
        const struct { int x, y; float weight; } points[] = {
            { w / 2, h / 2, 1.2f }, { w / 3, h / 4, 1.2f }, { juce::roundToInt (ramp / 2.0f), h / 2, 0.6f }
        };
        for (const auto& p : points)
        {
            const auto d = scene.getPixelAt (x0 + p.x, y0 + p.y);
            const auto l = lit.getPixelAt (x0 + p.x, y0 + p.y);
            // The frames are read at the veil-local point, and the scene pictures at that point
            // shifted by x0, y0.
            const auto got = full.getPixelAt (p.x, p.y);
            const auto base = dark.getPixelAt (p.x, p.y);
            // The base adds nothing over the picture here (no shade reaches the veil).
            ASSERT_EQ (base.getRed(), d.getRed());
            EXPECT_EQ (got.getRed(), overdriven (d.getRed(), l.getRed(), p.weight)) << scale << " at " << p.x << "," << p.y;
            EXPECT_EQ (got.getGreen(), overdriven (d.getGreen(), l.getGreen(), p.weight));
            EXPECT_EQ (got.getBlue(), overdriven (d.getBlue(), l.getBlue(), p.weight));
        }
    }
}

TEST (Veil, GlowsGrowToAThirdOfOpacityAndFrameZeroDrawsNone)
{
    VeilAt at (1.0f);
    // Glow frame 0 is an invalid image, meaning no glow at all.
    EXPECT_FALSE (at.veil.glow (0).isValid());
    const auto& strongest = at.veil.glow (11);
    ASSERT_TRUE (strongest.isValid());
    // The ellipse's centre, 505.3, 244.9 in the editor, in the overlay's pixels.
    const auto centre = juce::Point<int> (juce::roundToInt (505.3f - 410.0f), juce::roundToInt (244.9f - 150.0f)) - at.veil.glowPosition();
    EXPECT_NEAR (strongest.getPixelAt (centre.x, centre.y).getFloatAlpha(), 0.315f, 0.01f);
    // Frame 1 should carry about an eleventh of frame 11's alpha, roughly 0.029.
    EXPECT_NEAR (at.veil.glow (1).getPixelAt (centre.x, centre.y).getFloatAlpha(), 0.315f / 11.0f, 0.01f);

    // Painting glow frame 0 shows the veil frame alone; glow frame 11 brightens it.
    at.veil.veilFrame = 4;
    at.veil.glowFrame = 0;
    const auto plain = paintAt (at.veil, 1.0f);
    // Both images are converted to RGB, so only colour has to match and differences in alpha are
    // ignored.
    EXPECT_TRUE (samePixels (plain.convertedToFormat (juce::Image::RGB), at.veil.frame (4).convertedToFormat (juce::Image::RGB)));
    at.veil.glowFrame = 11;
    const auto glowing = paintAt (at.veil, 1.0f);
    // Both paints are read at the same veil point, the centre plus glowPosition, with green
    // standing in for brightness.
    EXPECT_GT (glowing.getPixelAt (centre.x + at.veil.glowPosition().x, centre.y + at.veil.glowPosition().y).getGreen(),
               plain.getPixelAt (centre.x + at.veil.glowPosition().x, centre.y + at.veil.glowPosition().y).getGreen());
}

TEST (Veil, WithoutThePicturesTheSceneIsTheGradientAndTheVeilStaysDark)
{
    SceneArt scene;
    // Emptying both pictures makes build fall back to the gradient.
    scene.scene1x = {};
    scene.scene2x = {};
    scene.shades = { { 168.0f, 332.0f, 150.0f } };
    scene.build (1.0f);
    const auto& built = scene.builtImage();
    ASSERT_TRUE (built.isValid());
    // The expected bright centre is the accent mixed 72% toward a near-black, compared on green
    // within 3.
    const auto glow = spark::palette().accent.interpolatedWith (juce::Colour (0xff0b0a12), 0.72f);
    const auto top = built.getPixelAt (480, 150);
    EXPECT_NEAR (top.getGreen(), glow.getGreen(), 3) << "the gradient's bright centre";
    EXPECT_LT (built.getPixelAt (2, 500).getGreen(), 12) << "dark at the lower left";
    EXPECT_LT (built.getPixelAt (168, 292).getBrightness(), built.getPixelAt (168 + 160, 292).getBrightness()) << "the shade darkens";

    motion::VeilView veil (scene);
    veil.setBounds (veilBounds);
    veil.build (1.0f);
    // With no pictures there is no light, so every veil frame equals frame 0, yet the glows are
    // still built.
    EXPECT_FALSE (veil.hasLight());
    EXPECT_TRUE (samePixels (veil.frame (9), veil.frame (0)));
    EXPECT_TRUE (veil.glow (5).isValid());
}

TEST (Veil, RebuildsOnceWhenThePixelScaleChanges)
{
    VeilAt at (1.0f);
    // The veil was built at scale 1, so painting at 2 rebuilds it, and builtFor reports the scale
    // last built.
    paintAt (at.veil, 2.0f);
    EXPECT_FLOAT_EQ (at.veil.builtFor(), 2.0f);
    // Pointer identity again: a second paint at the unchanged scale must reuse the built frame.
    const auto before = at.veil.frame (0).getPixelData();
    paintAt (at.veil, 2.0f);
    EXPECT_EQ (at.veil.frame (0).getPixelData(), before) << "the same scale reuses what was built";
    EXPECT_EQ (at.veil.frame (0).getWidth(), 400);
}

TEST (Logo, TheOutlinesFillTheirDesignBox)
{
    SceneArt scene;
    const spark::Fonts fonts;
    motion::LogoView logo (scene, fonts, "Wraithtone effect");
    // The letters' bounds are checked to 0.01 in the logo's own coordinates. The band must reach
    // past the letters on both sides, stay under 3 high and be centred near 28.5.
    const auto letters = logo.letterOutlines().getBounds();
    EXPECT_NEAR (letters.getX(), 10.49f, 0.01f);
    EXPECT_NEAR (letters.getRight(), 349.51f, 0.01f);
    EXPECT_NEAR (letters.getY(), 20.74f, 0.01f);
    EXPECT_NEAR (letters.getBottom(), 51.26f, 0.01f);
    const auto band = logo.bandOutline().getBounds();
    EXPECT_LT (band.getX(), letters.getX());
    EXPECT_GT (band.getRight(), letters.getRight());
    EXPECT_NEAR (band.getCentreY(), 28.5f, 0.5f);
    EXPECT_LT (band.getHeight(), 3.0f);
    // The mixed-case title is laid out upper-cased.
    EXPECT_EQ (logo.layout().texts.front().text, "WRAITHTONE EFFECT");
}

TEST (Logo, GlowFramesDifferOnlyInTheGlowsOpacity)
{
    SceneArt scene;
    const spark::Fonts fonts;
    motion::LogoView logo (scene, fonts, "WRAITHTONE EFFECT");
    logo.setBounds (logoBounds);
    logo.build (1.0f);
    // Glow opacity goes from 0.51 at frame 0 to 0.69 at frame 8 and holds there for later frames,
    // as frame 20 shows.
    EXPECT_NEAR (motion::LogoView::glowOpacity (0), 0.51f, 1e-6f);
    EXPECT_NEAR (motion::LogoView::glowOpacity (8), 0.69f, 1e-6f);
    EXPECT_NEAR (motion::LogoView::glowOpacity (20), 0.69f, 1e-6f);

    const auto quiet = logo.frame (0);
    const auto loud = logo.frame (8);
    // This mask marks where glow can reach. Wherever its alpha is 0, frames 0 and 8 must be
    // identical.
    const auto glow = logo.silhouetteGlow (1.0f, { 20.0f, 8.0f }, quiet.getWidth(), quiet.getHeight());
    int differing = 0, brighter = 0;
    for (int y = 0; y < quiet.getHeight(); ++y)
        for (int x = 0; x < quiet.getWidth(); ++x)
        {
            const auto a = quiet.getPixelAt (x, y), b = loud.getPixelAt (x, y);
            if (glow.getPixelAt (x, y).getAlpha() == 0)
                ASSERT_EQ (a, b) << "outside the glow at " << x << "," << y;
            else if (a != b)
            {
                ++differing;
                brighter += b.getGreen() >= a.getGreen() ? 1 : 0;
            }
        }
    // More than 1000 changed pixels shows that the glow really moved, and every changed pixel must
    // be at least as green as before.
    EXPECT_GT (differing, 1000);
    EXPECT_EQ (brighter, differing) << "more glow only ever lightens";

    // Painting shows the frame the editor chose.
    logo.glowFrame = 8;
    // The logo is painted into an RGB image of the logo's size. The Graphics is scoped so that it
    // is gone before the comparison.
    juce::Image shown (juce::Image::RGB, 400, 104, true);
    {
        juce::Graphics g (shown);
        logo.paint (g);
    }
    EXPECT_TRUE (samePixels (shown, loud));
}
