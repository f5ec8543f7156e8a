// wraithtone-snapshot OUT.png [--scale S] [--preset NAME|INDEX] [--set ID=VALUE ...] [--audio FILE [--at SECONDS]] [--tooltip NAME] [--menu presets|full|settings|learn:ID] [--notices] [--card STEP]
// Renders the plug-in's editor into a PNG without a display.

#include "tools/common/ToolInfo.h"
#include "tools/snapshot/EditorSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    const ToolInfo info { "wraithtone-snapshot",
                          "usage: wraithtone-snapshot OUT.png [--scale S] [--preset NAME|INDEX] [--set ID=VALUE ...] [--audio FILE [--at SECONDS]]\n"
                          "                           [--tooltip NAME] [--menu presets|full|settings|learn:ID] [--notices] [--card STEP]",
                          "Renders the plug-in's editor into a PNG without a display, at a scale, with a preset and\n"
                          "parameter values, optionally after playing a file through it (so that the meters and the\n"
                          "animation move), with a tooltip, a menu, the notices or an update card shown.",
                          true };
}

int main (int argc, char** argv)
{
    // A non-negative result from `answer` is returned at once as the exit code; a negative one
    // lets the run go on.
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    // The picture's path must come first. Exit code 2 marks a mistake on the command line; 1 marks
    // a failure to render or to write.
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
    {
        if (argc >= 2)
            std::cerr << "Unknown option " << argv[1] << " (the first argument is the picture's file).\n";
        std::cerr << info.usage << "\n";
        return 2;
    }
    // Sets up the framework's GUI side for the editor and the rendering, and stays alive until
    // `main` returns.
    const juce::ScopedJuceInitialiser_GUI gui;

    juce::StringArray arguments;
    // Starts at index 2 because argv[0] is the program and argv[1] is the output file.
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    EditorSnapshot::Request request;
    juce::String error;
    if (! EditorSnapshot::parse (arguments, request, error))
    {
        std::cerr << "wraithtone-snapshot: " << error << "\n";
        return 2;
    }
    const auto image = EditorSnapshot::render (request, error);
    if (! image.isValid())
    {
        std::cerr << "wraithtone-snapshot: " << error << "\n";
        return 1;
    }

    // A relative path is resolved against the working directory; an absolute one stands as given.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // FileOutputStream would append to an existing file, so an old picture is removed first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "wraithtone-snapshot: could not write " << out.getFullPathName() << "\n";
        return 1;
    }
    // On success, the full path is the only thing printed to standard output.
    std::cout << out.getFullPathName() << "\n";
    return 0;
}
