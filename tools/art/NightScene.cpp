/*
 * Paints the night backdrop pixel by pixel from pure functions of design coordinates, so any size
 * is a scaled copy of the same 960 x 504 picture. An integer hash feeds value noise and fractal
 * sums, which shape the ground, the far hills, the chapel's roofline and its stone, the clouds and
 * the mist. Trees and headstones are built as paths and filled once into an anti-aliased mask,
 * which the per-pixel loop reads as coverage. Each pixel is then built up in a fixed order: sky,
 * moon and stars, hills, chapel, ground, silhouettes, door light, mist, vignette and grain. The
 * lit flag changes only the window, the doorway, the door's light and the mist's tint, so the dark
 * and lit images line up exactly.
 */
#include "tools/art/NightScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Value noise from an integer hash: no generator state, so every run paints the same picture.
    float hash (int x, int y, int seed)
    {
        // The seed gets its own multiplier, so different seeds give unrelated fields over the same
        // grid; the sums wrap in 32 bits, which unsigned arithmetic allows.
        auto h = static_cast<uint32_t> (x) * 374761393u + static_cast<uint32_t> (y) * 668265263u + static_cast<uint32_t> (seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // Only the low 24 bits are kept, and dividing by their maximum puts the result in 0..1
        // inclusive.
        return static_cast<float> (h & 0xffffffu) / 16777215.0f;
    }

    // Smoothstep: 0 and 1 map to themselves with zero slope, so cells join without creases; 0.25
    // becomes 0.15625 and 0.5 stays 0.5.
    float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

    float noise (float x, float y, int seed)
    {
        const auto xi = static_cast<int> (std::floor (x));
        const auto yi = static_cast<int> (std::floor (y));
        const auto fx = smooth (x - static_cast<float> (xi));
        const auto fy = smooth (y - static_cast<float> (yi));
        const auto a = hash (xi, yi, seed), b = hash (xi + 1, yi, seed);
        const auto c = hash (xi, yi + 1, seed), d = hash (xi + 1, yi + 1, seed);
        // Bilinear blend of the four corner hashes with the smoothed fractions: first along x on
        // the lower and upper rows, then between the rows along y.
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    float fbm (float x, float y, int seed, int octaves = 5)
    {
        float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
        for (int i = 0; i < octaves; ++i)
        {
            // Each octave takes a different seed, so the layers are not copies of one another at
            // different scales.
            sum += amplitude * noise (x, y, seed + i * 17);
            norm += amplitude;
            // The coordinates roughly double each octave, and the offsets keep the grid corners of
            // successive octaves from lining up.
            x = x * 2.03f + 11.7f;
            y = y * 2.03f + 3.1f;
            amplitude *= 0.5f;
        }
        // Dividing by the summed amplitudes keeps the result in 0..1 for any octave count; five
        // octaves give 0.5 + 0.25 + 0.125 + 0.0625 + 0.03125 = 0.96875.
        return sum / norm;
    }

    struct Rgb
    {
        float r, g, b;
        Rgb operator* (float k) const { return { r * k, g * k, b * k }; }
        Rgb operator+ (Rgb o) const { return { r + o.r, g + o.g, b + o.b }; }
    };

    Rgb mix (Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
    Rgb rgb (uint32_t hex) { return { static_cast<float> ((hex >> 16) & 255) / 255.0f, static_cast<float> ((hex >> 8) & 255) / 255.0f, static_cast<float> (hex & 255) / 255.0f }; }
    float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }
    // Linear ramp clamped to 0..1, 0 at from and 1 at to; band (0.63, 0.48, 0.78) gives 0.5.
    float band (float v, float from, float to) { return clamp01 ((v - from) / (to - from)); }

    // Design coordinates of the landmarks (scene pixels at 1x).
    constexpr float moonX = 826.0f, moonY = 74.0f, moonRadius = 17.0f;
    constexpr float horizon = 318.0f;
    constexpr float chapelLeft = 418.0f, chapelRight = 592.0f, chapelEaves = 150.0f, chapelRidge = 84.0f;
    constexpr float doorHalfWidth = 34.0f, doorTop = 128.0f, doorBottom = 292.0f;

    // The ground line: low rolling hills, the chapel's knoll in the middle.
    float groundAt (float x)
    {
        // A Gaussian bump up to 26 units high centred under the chapel at x = 505; smaller y is
        // higher on screen, so it is subtracted.
        const auto knoll = 26.0f * std::exp (-std::pow ((x - 505.0f) / 190.0f, 2.0f));
        return horizon - knoll + 18.0f * (fbm (x / 260.0f, 0.5f, 3, 3) - 0.5f);
    }

    float farHillsAt (float x)
    {
        // Sits 46 to 86 units above the horizon from the noise, give or take 12 from the sine.
        return horizon - 46.0f - 40.0f * fbm (x / 180.0f, 1.5f, 5, 4) + 12.0f * std::sin (x / 140.0f);
    }

    /** Inside the pointed (lancet) arch of the doorway. */
    bool inDoor (float x, float y)
    {
        const auto dx = std::abs (x - NightScene::doorX);
        if (dx > doorHalfWidth || y > doorBottom)
            return false;
        // The arch springs from the jambs at 128 + 34 x 1.3 = 172.2; below that line the door is a
        // plain rectangle.
        const auto springLine = doorTop + doorHalfWidth * 1.3f;
        if (y >= springLine)
            return true;
        // Two arcs of radius 1.6 half-widths, centred on the opposite jambs, meet in a point.
        const auto radius = 1.6f * doorHalfWidth;
        // The arc centred on the far jamb, measured from the near side: at the jamb itself cx
        // equals the radius (54.4), so the arc meets the jamb exactly at the spring line; on the
        // centre line cx is 20.4, which puts the point about 50.4 units above the spring line.
        const auto cx = dx - doorHalfWidth + radius;
        return cx * cx + (springLine - y) * (springLine - y) <= radius * radius;
    }

    float chapelTopAt (float x)
    {
        // The large value puts every y above the roof outside x 418..592, so no chapel is drawn
        // there.
        if (x < chapelLeft || x > chapelRight)
            return 1.0e9f;
        // Gable roof with a broken corner on the right, and a small bell cote on the ridge.
        const auto mid = (chapelLeft + chapelRight) / 2.0f;
        // Gable from the eaves at 150 on either wall up to the ridge at 84 over mid = 505; at x =
        // 418 it is 84 + 66 x 87 / 87 = 150.
        auto top = chapelRidge + (chapelEaves - chapelRidge) * std::abs (x - mid) / (mid - chapelLeft);
        if (x > 548.0f)
            top += 22.0f * band (x, 548.0f, 566.0f) + 9.0f * fbm (x / 6.0f, 2.0f, 9, 2);
        if (std::abs (x - mid) < 9.0f)
            top = std::min (top, chapelRidge - 26.0f + (std::abs (x - mid) < 3.0f ? -8.0f : 0.0f));
        return top;
    }

    bool inWindow (float x, float y)
    {
        // Two windows, centred at x 446 and 564, each 16 units wide and spanning y 178 to 222.
        for (const auto wx : { 446.0f, 564.0f })
        {
            const auto dx = std::abs (x - wx);
            if (dx < 8.0f && y > 178.0f && y < 222.0f)
                return y > 186.0f || (dx * dx + (186.0f - y) * (186.0f - y)) < 64.0f;
        }
        return false;
    }

    /** A bare tree as strokes: a trunk that forks, leaning, thinner at every fork. */
    void branch (juce::Path& path, juce::Point<float> from, float angle, float length, float width, int depth, int seed)
    {
        // Hashing depth and seed gives each limb a fixed bend, so the same tree grows on every
        // run.
        const auto bend = (hash (depth, seed, 41) - 0.5f) * 0.5f;
        // Angle 0 points straight up (y grows downward), and positive angles lean to the right.
        const juce::Point<float> to (from.x + length * std::sin (angle), from.y - length * std::cos (angle));
        const juce::Point<float> middle ((from.x + to.x) / 2.0f + bend * length * 0.3f, (from.y + to.y) / 2.0f);
        juce::Path limb;
        limb.startNewSubPath (from);
        limb.quadraticTo (middle, to);
        juce::Path outline;
        // Each limb is stroked into an outline at once, so the whole tree can be filled as a
        // single path.
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, limb);
        path.addPath (outline);
        // Recursion ends at depth 0 or once limbs get thinner than 0.35 units.
        if (depth == 0 || width < 0.35f)
            return;
        // Two or three forks: the hash is at most 1, so the product stays below 2 after
        // truncation.
        const auto forks = 2 + static_cast<int> (hash (seed, depth, 7) * 1.7f);
        for (int i = 0; i < forks; ++i)
        {
            // Offsets are centred on the parent's angle: with two forks the factors are -0.5 and
            // +0.5, with three -1, 0 and +1.
            const auto spread = (static_cast<float> (i) - static_cast<float> (forks - 1) / 2.0f) * (0.55f + 0.3f * hash (seed, i, depth));
            // Children are shorter by 62-78 % and thinner by 62 %, and take derived seeds so
            // siblings differ.
            branch (path, to, angle + spread + (hash (i, seed, depth) - 0.5f) * 0.4f, length * (0.62f + 0.16f * hash (seed + i, depth, 3)),
                    width * 0.62f, depth - 1, seed * 7 + i + 1);
        }
    }

    juce::Path trees()
    {
        juce::Path path;
        struct Tree { float x, lean, height, width; int seed; };
        const Tree stand[] = { { 54.0f, 0.10f, 132.0f, 13.0f, 3 }, { 150.0f, -0.18f, 92.0f, 8.0f, 8 }, { 236.0f, 0.05f, 64.0f, 5.0f, 12 },
                               { 902.0f, -0.12f, 140.0f, 13.0f, 21 }, { 808.0f, 0.20f, 86.0f, 7.5f, 17 }, { 712.0f, -0.06f, 58.0f, 5.0f, 30 } };
        for (const auto& t : stand)
            branch (path, { t.x, groundAt (t.x) + 6.0f }, t.lean, t.height, t.width, 6, t.seed);
        return path;
    }

    juce::Path headstones()
    {
        juce::Path path;
        const float xs[] = { 318.0f, 352.0f, 384.0f, 640.0f, 668.0f, 702.0f, 276.0f };
        for (int i = 0; i < 7; ++i)
        {
            const auto x = xs[i];
            const auto h = 12.0f + 10.0f * hash (i, 4, 9);
            const auto w = 7.0f + 5.0f * hash (i, 5, 9);
            const auto base = groundAt (x) + 10.0f + 6.0f * hash (i, 6, 9);
            juce::Path stone;
            // Only the two upper corners are rounded, and the stone runs 4 units below its base so
            // it reads as set into the ground.
            stone.addRoundedRectangle (x - w / 2.0f, base - h, w, h + 4.0f, w * 0.45f, w * 0.45f, true, true, false, false);
            // Each stone tilts about its own base point by up to 0.125 radians either way.
            path.addPath (stone, juce::AffineTransform::rotation ((hash (i, 7, 9) - 0.5f) * 0.25f, x, base));
        }
        return path;
    }
}

juce::Image NightScene::paint (int width, int height, bool lit)
{
    // The scale comes from the width alone; the height is expected to be the same multiple of the
    // design height.
    const auto scale = static_cast<float> (width) / static_cast<float> (designWidth);
    // RGB with no alpha: every pixel is written below.
    juce::Image image (juce::Image::RGB, width, height, false);

    // The silhouettes are drawn once into a mask with the framework's anti-aliasing.
    juce::Image silhouettes (juce::Image::SingleChannel, width, height, true);
    {
        // The Graphics object is scoped so its drawing is done before the mask is read below.
        juce::Graphics g (silhouettes);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colours::white);
        g.fillPath (trees());
        g.fillPath (headstones());
    }

    const auto skyTop = rgb (0x07070f), skyLow = rgb (0x1b2433), moonlight = rgb (0xd9e6e4);
    const auto hills = rgb (0x141b26), ground = rgb (0x0b0e13), stone = rgb (0x2a2f38);
    const auto mint = rgb (0x8fe3d6), mintWhite = rgb (0xe6fffa), mist = rgb (0x9fb3bb);

    // The pixel data is held for the whole loop; the mask is read-only alongside it.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData mask (silhouettes, juce::Image::BitmapData::readOnly);

    for (int py = 0; py < height; ++py)
    {
        for (int px = 0; px < width; ++px)
        {
            // Design coordinates of the pixel's centre.
            const auto x = (static_cast<float> (px) + 0.5f) / scale;
            // At 2x, pixel 0 maps to design coordinate 0.25, so both sizes sample the same scene
            // at their own pixel centres.
            const auto y = (static_cast<float> (py) + 0.5f) / scale;

            // Sky: deep indigo above, a cold haze at the horizon, clouds in long brushed streaks.
            const auto altitude = band (y, 0.0f, horizon);
            // The power bends the gradient so the haze gathers near the horizon rather than rising
            // evenly.
            Rgb c = mix (skyTop, skyLow, std::pow (altitude, 1.6f));
            const auto moonDistance = std::hypot (x - moonX, y - moonY);
            const auto streak = fbm (x / 210.0f, y / 38.0f, 1);
            const auto cloud = band (streak, 0.48f, 0.78f);
            const auto moonGlow = std::exp (-moonDistance / 120.0f);
            // The cloud streaks take their colour from the moon's nearness, and cover at most 55
            // %.
            c = mix (c, mix (rgb (0x232a3a), moonlight, 0.35f * moonGlow), cloud * 0.55f);
            c = c + moonlight * (0.22f * moonGlow + 0.10f * std::exp (-moonDistance / 34.0f));
            if (moonDistance < moonRadius)
            {
                const auto face = 0.82f + 0.18f * fbm (x / 5.0f, y / 5.0f, 2, 3);
                // The disc's edge fades over one design unit: at distance 16.5 the face is mixed
                // in by half.
                c = mix (c, moonlight * face, clamp01 (moonRadius - moonDistance));
            }
            // A few faint stars where the sky is clear.
            if (hash (static_cast<int> (x), static_cast<int> (y), 77) > 0.9985f && cloud < 0.3f && y < horizon - 80.0f)
                c = c + rgb (0x9aa4b8) * (0.5f * (1.0f - moonGlow));

            // Far hills, already half lost in the haze.
            if (y > farHillsAt (x))
                c = mix (c, hills, 0.75f * band (y, farHillsAt (x), farHillsAt (x) + 3.0f));

            // The chapel: rough stone, darker low down; the doorway and two slit windows.
            const auto top = chapelTopAt (x);
            const auto groundY = groundAt (x);
            // The wall runs 8 units past the ground line so its foot is hidden by the ground,
            // which is skipped inside the chapel.
            const auto inChapel = y > top && y < groundY + 8.0f;
            if (inChapel)
            {
                const auto grain = fbm (x / 7.0f, y / 4.0f, 11, 4);
                const auto courses = 0.06f * std::sin (y * 1.3f) * band (grain, 0.3f, 0.7f);
                // The stone darkens by up to 45 % from the roofline to the ground.
                auto wall = stone * (0.55f + 0.5f * grain + courses) * (1.0f - 0.45f * band (y, top, groundY));
                wall = wall + moonlight * (0.06f * band (x, 505.0f, chapelRight));  // moon from the right
                // Multiplying by scale blends the roofline over one output pixel at any size.
                c = mix (c, wall, clamp01 ((y - top) * scale));
                if (inWindow (x, y))
                    c = lit ? mix (rgb (0x0a1414), mint, 0.45f) : rgb (0x050608);
                if (inDoor (x, y))
                {
                    const auto depth = band (y, doorTop, doorBottom);
                    // Depth runs from 0 at the door's top to 1 at its sill: lit, the glow shifts
                    // from near white towards mint lower down; dark, the doorway grows darker
                    // towards the sill.
                    c = lit ? mix (mintWhite, mint, 0.35f + 0.4f * depth) * (0.95f - 0.15f * fbm (x / 3.0f, y / 9.0f, 12, 2))
                            : rgb (0x030405) + rgb (0x0b1012) * (1.0f - depth);
                }
            }

            // The ground and the path up to the door.
            if (y > groundY && ! inChapel)
            {
                const auto depth = band (y, groundY, static_cast<float> (designHeight));
                auto earth = ground * (0.8f + 0.5f * fbm (x / 14.0f, y / 5.0f, 13, 4));
                const auto pathWidth = 7.0f + 0.3f * (y - groundY);
                // The path's centre drifts 0.12 units sideways per unit below the ground and
                // widens as it comes nearer; 10 units down it is 10 wide, solid within 6 of its
                // centre and gone at 10.
                const auto onPath = 1.0f - band (std::abs (x - doorX - 0.12f * (y - groundY)), pathWidth * 0.6f, pathWidth);
                earth = mix (earth, rgb (0x1c2228), 0.45f * onPath * std::exp (-(y - groundY) / 160.0f));
                // As with the wall, the ground's edge is blended over one output pixel.
                c = mix (c, earth * (1.0f - 0.35f * depth), clamp01 ((y - groundY) * scale));
            }

            // Trees and headstones, black against the haze.
            const auto cover = static_cast<float> (mask.getPixelColour (px, py).getAlpha()) / 255.0f;
            // Mask alpha 0..255 becomes a 0..1 coverage that blends towards near black.
            c = mix (c, rgb (0x040507), cover);

            // The light of the open door: a halo round it, a fan across the path, a tint in the mist.
            if (lit)
            {
                const auto dx = (x - doorX) / 80.0f, dy = (y - doorY) / 130.0f;
                const auto halo = std::exp (-(dx * dx + dy * dy) * 1.6f);
                // The halo is left out inside the doorway itself, whose colour is already set.
                c = c + mint * (0.34f * halo * (inDoor (x, y) ? 0.0f : 1.0f));
                if (y > doorBottom - 6.0f)
                {
                    const auto spread = 40.0f + 1.6f * (y - doorBottom);
                    // The fan starts 6 units above the sill; at the sill it is 40 wide, full
                    // within 14 of the door's centre and fading out at 40, and it widens by 1.6
                    // and dims with distance below.
                    const auto fan = (1.0f - band (std::abs (x - doorX), spread * 0.35f, spread)) * std::exp (-(y - doorBottom) / 120.0f);
                    // Silhouettes take only a fifth of the fan where they fully cover the pixel.
                    c = c + mint * (0.32f * fan * (1.0f - cover * 0.8f));
                }
            }

            // Mist in slow drifts, thickest just above the ground, thinning upwards.
            const auto low = std::exp (-std::abs (y - (groundY - 6.0f)) / 42.0f);
            const auto drift = fbm (x / 170.0f + 0.3f * std::sin (y / 60.0f), y / 26.0f, 21);
            // Mist is densest within a few tens of units of the ground line, with a thinner veil
            // over the upper sky down to the horizon, and is capped at 1 before being applied at
            // half strength.
            const auto veil = clamp01 (band (drift, 0.35f, 0.8f) * (0.55f * low + 0.12f * band (y, 120.0f, horizon)));
            auto mistColour = mist * (0.5f + 0.5f * moonGlow);
            if (lit)
            {
                const auto dx = (x - doorX) / 150.0f, dy = (y - (doorBottom - 20.0f)) / 90.0f;
                mistColour = mix (mistColour, mint, 0.7f * std::exp (-(dx * dx + dy * dy)));
            }
            c = mix (c, mistColour, veil * 0.5f);

            // A painter's vignette, and a fine grain so the gradients never band.
            const auto vx = (x / designWidth - 0.5f) * 1.6f, vy = (y / designHeight - 0.45f) * 1.4f;
            // The darkening grows with distance from a point slightly above the centre and stops
            // at 38 %.
            c = c * (1.0f - 0.38f * clamp01 (vx * vx + vy * vy));
            const auto grain = (hash (px, py, lit ? 5 : 5) - 0.5f) * 0.018f;
            // The grain is at most 0.009 either way, hashed per output pixel.
            c = { c.r + grain, c.g + grain, c.b + grain };

            // Channels are clamped here, since the additive glows above can push them past 1.
            pixels.setPixelColour (px, py, juce::Colour::fromFloatRGBA (clamp01 (c.r), clamp01 (c.g), clamp01 (c.b), 1.0f));
        }
    }
    return image;
}
