/*
 * Draws the header icons as vector paths on an 18-unit grid centred in the box. A Pen holds the
 * graphics context, the size of one unit and the centre. It turns grid coordinates into pixels and
 * strokes with widths that scale with the unit, so each icon keeps its proportions at any box
 * size. drawIcon picks the shape, while settings and help draw the two longer shapes.
 */
#include "kit/Icon.h"

#include <algorithm>

namespace spark
{

namespace
{
    constexpr float gridUnits = 18.0f;
    constexpr float pi = juce::MathConstants<float>::pi;

    struct Pen
    {
        juce::Graphics& g;
        float u, cx, cy;

        // For a 36 × 36 box at the origin, u = 2 and the centre is (18, 18), so the grid point
        // (−7, 0) lands at (4, 18).
        juce::Point<float> at (float x, float y) const { return { cx + x * u, cy + y * u }; }

        void stroke (const juce::Path& path, float width = 1.6f) const
        {
            // Widths are in grid units: the default 1.6 becomes 3.2 pixels at u = 2.
            g.strokePath (path, juce::PathStrokeType (width * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // The first point starts the path and each later point adds a line; `closed` joins the
        // last point back to the first, as the save icon's outline needs.
        juce::Path line (std::initializer_list<juce::Point<float>> points, bool closed = false) const
        {
            juce::Path path;
            bool first = true;
            for (const auto& p : points)
            {
                const auto q = at (p.x, p.y);
                if (first)
                    path.startNewSubPath (q);
                else
                    path.lineTo (q);
                first = false;
            }
            if (closed)
                path.closeSubPath();
            return path;
        }

        juce::Path arc (float x, float y, float radius, float from, float to) const
        {
            juce::Path path;
            const auto c = at (x, y);
            // JUCE measures these angles in radians, clockwise from twelve o'clock.
            path.addCentredArc (c.x, c.y, radius * u, radius * u, 0.0f, from, to, true);
            return path;
        }

        juce::Rectangle<float> circle (float x, float y, float diameter) const
        {
            return juce::Rectangle<float> (diameter * u, diameter * u).withCentre (at (x, y));
        }
    };

    void settings (const Pen& pen)
    {
        juce::Path teeth;
        for (int i = 0; i < 8; ++i)
        {
            juce::Path tooth;
            tooth.addRoundedRectangle (-1.6f * pen.u, -8.2f * pen.u, 3.2f * pen.u, 3.4f * pen.u, 0.8f * pen.u);
            // Each tooth is built pointing up at the origin, rotated by i × 45° and then moved to
            // the centre. Rotating first makes the teeth turn around the icon's centre.
            teeth.addPath (tooth, juce::AffineTransform::rotation (static_cast<float> (i) * pi / 4.0f).translated (pen.cx, pen.cy));
        }
        pen.g.fillPath (teeth);
        juce::Path rings;
        rings.addEllipse (pen.circle (0.0f, 0.0f, 11.0f));
        rings.addEllipse (pen.circle (0.0f, 0.0f, 4.4f));
        // The teeth are filled and the two rings are stroked.
        pen.stroke (rings);
    }

    void help (const Pen& pen)
    {
        juce::Path outline;
        outline.addEllipse (pen.circle (0.0f, 0.0f, 16.0f));
        pen.stroke (outline);
        auto hook = pen.arc (0.0f, -2.0f, 2.8f, -pi / 2.0f, 0.75f * pi);
        // A line continues the hook's arc down to the stem's foot at (0, 2); the dot sits below it
        // at y 5.
        hook.lineTo (pen.at (0.0f, 2.0f));
        pen.stroke (hook);
        pen.g.fillEllipse (pen.circle (0.0f, 5.0f, 2.2f));
    }
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> box, juce::Colour colour)
{
    if (icon == Icon::none)
        return;

    g.setColour (colour);
    // The unit comes from the shorter side, so a non-square box fits the icon to that side.
    const Pen pen { g, std::min (box.getWidth(), box.getHeight()) / gridUnits, box.getCentreX(), box.getCentreY() };

    switch (icon)
    {
        case Icon::menu:
            for (const auto y : { -5.0f, 0.0f, 5.0f })
                pen.stroke (pen.line ({ { -7.0f, y }, { 7.0f, y } }));
            break;
        case Icon::save:
            pen.stroke (pen.line ({ { -7, -7 }, { 4, -7 }, { 7, -4 }, { 7, 7 }, { -7, 7 } }, true));
            pen.stroke (pen.line ({ { -4, -7 }, { -4, -3 }, { 3, -3 }, { 3, -7 } }));
            pen.stroke (pen.line ({ { -4, 7 }, { -4, 2 }, { 4, 2 }, { 4, 7 } }));
            break;
        case Icon::previous:
        case Icon::next:
        {
            // Previous and next share one chevron, mirrored by flipping x.
            const auto d = icon == Icon::next ? 1.0f : -1.0f;
            pen.stroke (pen.line ({ { -2.5f * d, -6.0f }, { 3.0f * d, 0.0f }, { -2.5f * d, 6.0f } }));
            break;
        }
        case Icon::undo:
        case Icon::redo:
        {
            // Undo and redo share one shape; k mirrors both the x coordinates and the arc's
            // angles.
            const auto k = icon == Icon::undo ? 1.0f : -1.0f;
            pen.stroke (pen.arc (0.0f, 0.5f, 6.5f, -1.947788f * k, 2.670354f * k));
            pen.stroke (pen.line ({ { -6.0f * k, -7.6f }, { -6.0f * k, -3.6f }, { -2.0f * k, -3.0f } }));
            break;
        }
        case Icon::settings: settings (pen); break;
        case Icon::help: help (pen); break;
        case Icon::power:
        {
            // The power icon uses a heavier 1.9 stroke than the default 1.6.
            pen.stroke (pen.arc (0.0f, 0.8f, 6.5f, 0.6911504f, 5.5920353f), 1.9f);
            pen.stroke (pen.line ({ { 0.0f, -7.5f }, { 0.0f, -0.5f } }), 1.9f);
            break;
        }
        // Already returned early above; this case only keeps the switch covering every value.
        case Icon::none: break;
    }
}

} // namespace spark
