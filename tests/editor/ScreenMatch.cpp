// screen-match SCREEN.png EXPECTED.png
// Finds EXPECTED (a snapshot of the editor) inside SCREEN (a screenshot of a host's window on an
// otherwise empty, black screen) at its full size, anywhere on the screen. Succeeds when at least
// 97 % of its pixels are within a small tolerance there, and the window ends with the editor: a
// few pixels past its right and bottom edges (beyond a window's thin border) the screen is empty.
// A blank window, a generic editor, one at another size, one cropped by its window or one in a
// window larger than itself does not pass.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace
{
    // Per channel: anti-aliasing and JPEG-free rendering differences stay well under this.
    constexpr int tolerance = 40;
    constexpr double required = 0.97;

    bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: screen-match SCREEN.png EXPECTED.png\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto screen = juce::ImageFileFormat::loadFrom (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])).convertedToFormat (juce::Image::RGB);
    const auto expected = juce::ImageFileFormat::loadFrom (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])).convertedToFormat (juce::Image::RGB);
    if (! screen.isValid() || ! expected.isValid())
    {
        std::cerr << "screen-match: could not read the pictures\n";
        return 2;
    }
    if (expected.getWidth() > screen.getWidth() || expected.getHeight() > screen.getHeight())
    {
        std::cout << "the expected picture is larger than the screen\n";
        return 1;
    }

    // Sample points spread over the picture where it is not plain black (the screen's background
    // is black too), so that a quick look at them rules most places out.
    std::vector<juce::Point<int>> samples;
    for (int y = 3; y < expected.getHeight(); y += expected.getHeight() / 23)
        for (int x = 5; x < expected.getWidth(); x += expected.getWidth() / 29)
            if (expected.getPixelAt (x, y).getBrightness() > 0.08f)
                samples.push_back ({ x, y });

    juce::Point<int> best;
    size_t bestHits = 0;
    for (int oy = 0; oy + expected.getHeight() <= screen.getHeight(); ++oy)
        for (int ox = 0; ox + expected.getWidth() <= screen.getWidth(); ++ox)
        {
            size_t hits = 0, misses = 0;
            for (const auto& p : samples)
            {
                if (near (screen.getPixelAt (ox + p.x, oy + p.y), expected.getPixelAt (p.x, p.y)))
                    ++hits;
                else if (++misses > samples.size() / 10)
                    break;
            }
            if (hits > bestHits)
            {
                bestHits = hits;
                best = { ox, oy };
            }
        }

    juce::int64 matching = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            matching += near (screen.getPixelAt (best.x + x, best.y + y), expected.getPixelAt (x, y)) ? 1 : 0;
    const auto fraction = static_cast<double> (matching) / (static_cast<double> (expected.getWidth()) * expected.getHeight());

    // Past the editor's right and bottom edges, beyond a window border of up to 7 pixels.
    constexpr int beyond = 8;
    int outside = 0, empty = 0;
    const auto look = [&] (int x, int y)
    {
        if (x < 0 || y < 0 || x >= screen.getWidth() || y >= screen.getHeight())
            return;
        ++outside;
        empty += screen.getPixelAt (x, y).getBrightness() < 0.05f ? 1 : 0;
    };
    for (int y = best.y; y < best.y + expected.getHeight(); ++y)
        look (best.x + expected.getWidth() - 1 + beyond, y);
    for (int x = best.x; x < best.x + expected.getWidth(); ++x)
        look (x, best.y + expected.getHeight() - 1 + beyond);
    const auto windowEnds = outside == 0 || empty >= outside * 95 / 100;

    std::cout << "best place " << best.x << "," << best.y << " (" << expected.getWidth() << " x " << expected.getHeight()
              << "): " << juce::String (100.0 * fraction, 2) << " % of the pixels match; the window "
              << (windowEnds ? "ends with the editor" : "goes on past the editor") << "\n";
    return fraction >= required && windowEnds ? 0 : 1;
}
