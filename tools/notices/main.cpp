// Writes the third-party notices of a build into a folder: the text and the resource table that
// embeds it. wraithtone-notices FOLDER PRODUCT ITEM... with each ITEM "Name|Licence|file[|left
// out,...]" (see NoticesAssembler).
#include "tools/common/ToolInfo.h"
#include "tools/notices/NoticesAssembler.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const ToolInfo info { "wraithtone-notices", "usage: wraithtone-notices FOLDER PRODUCT \"Name|Licence|file[|left out,...]\"...",
                          "Assembles the third-party notices of a build from the licence files of what it contains, and\n"
                          "writes the text and the resource table that embeds it into FOLDER (a build step)." };
    if (const auto answered = info.answer (argc, argv); answered >= 0)
        return answered;

    // Needs a folder, a product and at least one item; a usage mistake exits 2, a read or write
    // failure 1.
    if (argc < 4)
    {
        std::cerr << info.usage << "\n";
        return 2;
    }

    std::vector<NoticesAssembler::Item> items;
    juce::String error;
    // Items start at the third argument, and the first that cannot be parsed stops the run before
    // any notice is assembled.
    for (int i = 3; i < argc; ++i)
    {
        NoticesAssembler::Item item;
        if (! NoticesAssembler::parseItem (juce::String::fromUTF8 (argv[i]), item, error))
        {
            std::cerr << "wraithtone-notices: " << error << "\n";
            return 2;
        }
        items.push_back (item);
    }

    const auto text = NoticesAssembler::assemble (juce::String::fromUTF8 (argv[2]), items, error);
    // An empty text is how assemble reports failure, with the reason in error.
    if (text.isEmpty())
    {
        std::cerr << "wraithtone-notices: " << error << "\n";
        return 1;
    }

    // A relative folder is taken from the current working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto write = [&folder] (const char* name, const juce::String& content)
    {
        const auto file = folder.getChildFile (name);
        // Rewritten only when changed, so that nothing downstream rebuilds for nothing.
        if (file.existsAsFile() && file.loadFileAsString() == content)
            return true;
        // Written as UTF-8 with no byte-order mark and "\n" line endings.
        if (file.replaceWithText (content, false, false, "\n"))
            return true;
        std::cerr << "wraithtone-notices: cannot write " << file.getFullPathName() << "\n";
        return false;
    };
    // createDirectory also succeeds when the folder is already there.
    if (! folder.createDirectory())
    {
        std::cerr << "wraithtone-notices: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }
    // The writes run in order and stop at the first failure, which gives exit status 1.
    return write (NoticesAssembler::fileName, text) && write ("OrvelNoticesData.h", NoticesAssembler::tableHeader())
                   && write ("OrvelNoticesData.cpp", NoticesAssembler::tableSource (text))
               ? 0
               : 1;
}
