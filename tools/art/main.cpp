// wraithtone-art OUT_FOLDER FONT_FOLDER
// Paints the editor's pictures (the scene dark and lit at 1x and 2x, the maker's wordmark) into
// OUT_FOLDER, with the product line's wordmark outlines (LogoOutlines.h, committed in kit/). Run by hand when the art changes; the results are committed beside the fonts.

#include "tools/art/LogoOutlines.h"
#include "tools/common/ToolInfo.h"
#include "tools/art/NightScene.h"
#include "tools/art/Wordmark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Writes PNG when the file name ends in png and JPEG otherwise, returning false if the file
    // cannot be opened or the encoder fails.
    bool write (const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream appends to an existing file, so the old file is removed first to
        // start from empty.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        if (file.hasFileExtension ("png"))
            return juce::PNGImageFormat().writeImageToStream (image, out);
        juce::JPEGImageFormat jpeg;
        // JPEG quality on the 0..1 scale, used only for the scene images.
        jpeg.setQuality (0.88f);
        return jpeg.writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    const ToolInfo info { "wraithtone-art", "usage: wraithtone-art OUT_FOLDER FONT_FOLDER",
                          "Paints the editor's pictures (the scene dark and lit at 1x and 2x, the maker's wordmark) and\n"
                          "the wordmark's outlines into OUT_FOLDER, with the bold face from FONT_FOLDER. Run by hand when\n"
                          "the art changes; the results are committed." };
    // A non-negative answer ends the program with that value as its exit code; a negative one lets
    // it carry on.
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    if (argc != 3)
    {
        std::cerr << info.usage << "\n";
        // Exit code 2 for a wrong argument count, 1 for failures further on.
        return 2;
    }
    // Keeps the framework initialised for the remainder of main, while the fonts and images are
    // made.
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fonts (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // The check fails only if the folder cannot be created; one that already exists is fine.
    if (! out.createDirectory())
    {
        std::cerr << "wraithtone-art: could not create " << out.getFullPathName() << "\n";
        return 1;
    }

    juce::MemoryBlock boldData;
    if (! fonts.getChildFile ("DMSans-Bold.ttf").loadFileAsData (boldData))
    {
        std::cerr << "wraithtone-art: no DMSans-Bold.ttf in " << fonts.getFullPathName() << "\n";
        return 1;
    }
    // The typeface is built from the font data in memory, so no installed font is needed.
    const auto bold = juce::Typeface::createSystemTypefaceFor (boldData.getData(), boldData.getSize());

    struct Picture { const char* name; juce::Image image; };
    // Every picture is painted before anything is written; the 2x scenes are 1920 x 1008.
    const Picture pictures[] = {
        { "scene@2x.jpg", NightScene::paint (2 * NightScene::designWidth, 2 * NightScene::designHeight, false) },
        { "lit@2x.jpg", NightScene::paint (2 * NightScene::designWidth, 2 * NightScene::designHeight, true) },
        { "scene@1x.jpg", NightScene::paint (NightScene::designWidth, NightScene::designHeight, false) },
        { "lit@1x.jpg", NightScene::paint (NightScene::designWidth, NightScene::designHeight, true) },
        { "orvelworks-wordmark-white.png", Wordmark::paint (bold) },
    };
    for (const auto& picture : pictures)
    {
        // The first write that fails ends the run with 1, leaving any files written before it in
        // place.
        if (! write (picture.image, out.getChildFile (picture.name)))
        {
            std::cerr << "wraithtone-art: could not write " << picture.name << "\n";
            return 1;
        }
        std::cout << out.getChildFile (picture.name).getFullPathName() << "\n";
    }

    const auto outlines = out.getChildFile ("LogoOutlines.h");
    // The header is written as plain text with newline line endings.
    if (! outlines.replaceWithText (LogoOutlines::header (bold), false, false, "\n"))
    {
        std::cerr << "wraithtone-art: could not write LogoOutlines.h\n";
        return 1;
    }
    std::cout << outlines.getFullPathName() << "\n";
    return 0;
}
