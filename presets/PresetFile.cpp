/*
 * Saves, validates and loads user preset files, and reports every failure as one sentence in an
 * Outcome. Saving asks the target for its XML, stamps it with the product tag, the display name,
 * the format number and a preset name taken from the final file name, then writes it. Loading
 * first runs check, which rejects a file by extension, existence, size, byte screening, parse, a
 * closing-tag test, the product tag and the lack of any usable PARAM, and only then hands the
 * parsed root to the target. check can also run alone, with parsed left null, to vet a file
 * without keeping its XML.
 */
#include "presets/PresetFile.h"

#include "presets/PresetTarget.h"
#include "product/Product.h"
#include "presets/XmlGuard.h"

namespace
{
    // The display name is built once as a juce::String, so the many message concatenations below
    // join strings.
    const juce::String product (WRTXProduct::name);

    // Only the file name, not its path, is wrapped in double quotes for the messages.
    juce::String quoted (const juce::File& file) { return "\"" + file.getFileName() + "\""; }

    // A failed Outcome carries ok false, the sentence for the user and the file it concerns.
    WRTXPresetFile::Outcome failure (const juce::File& file, const juce::String& message) { return { false, message, file }; }

    bool isPresetExtension (const juce::File& file)
    {
        // The comparison ignores case, so a name ending in the extension in upper case still
        // counts as a preset.
        return file.getFileExtension().equalsIgnoreCase (WRTXPresetFile::extension);
    }

    // A usable PARAM: an id and a value that reads as a plain number.
    bool isUsableParam (const juce::XmlElement& element)
    {
        // An element with another tag, an empty id or no value attribute is never usable.
        if (! element.hasTagName ("PARAM") || element.getStringAttribute ("id").isEmpty() || ! element.hasAttribute ("value"))
            return false;
        const auto value = element.getStringAttribute ("value").trim();
        // Only the character set is checked, not its order: "1.5e-3" passes, while "0.5dB" or
        // "nan" fail.
        return value.isNotEmpty() && value.containsOnly ("0123456789.-+eE");
    }
} // namespace

juce::File WRTXPresetFile::defaultFolder()
{
    // Only the path is built here; nothing is created or checked.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (WRTXProduct::presetFolder);
}

juce::File WRTXPresetFile::ensureDefaultFolder()
{
    const auto folder = defaultFolder();
    // The result of createDirectory is ignored, so the folder is returned whether or not it could
    // be made; save creates a missing parent again on its own.
    folder.createDirectory();
    return folder;
}

juce::File WRTXPresetFile::withExtension (const juce::File& file)
{
    // A default-constructed File means nothing was chosen; it stays empty so that save can report
    // it.
    if (file == juce::File())
        return {};
    if (isPresetExtension (file))
        return file;

    auto name = file.getFileName();
    const auto current = file.getFileExtension();
    const auto afterDot = current.substring (1);
    // An existing extension counts as real, and is replaced, only when it has 1 to 15 ASCII
    // letters or digits after the dot. Otherwise the whole name is kept and the extension is
    // appended. For example "Pad.xml" becomes "Pad" plus the extension, but "Take 2.old version"
    // keeps its full name, because the space makes ".old version" fail the test.
    if (current.length() >= 2 && current.length() <= 16 && afterDot.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        name = file.getFileNameWithoutExtension();

    return file.getParentDirectory().getChildFile (name + extension);
}

juce::String WRTXPresetFile::suggestedFileName (const juce::String& presetName)
{
    // The last " / " decides, so "Swell / Hook Swell" suggests "Hook Swell", and a name without
    // one is used whole. A title that becomes empty once made legal falls back to the fixed name.
    const auto separator = presetName.lastIndexOf (" / ");
    const auto title = (separator < 0 ? presetName : presetName.substring (separator + 3)).trim();
    const auto legal = juce::File::createLegalFileName (title).trim();
    return legal.isEmpty() ? juce::String (fallbackName) : legal;
}

WRTXPresetFile::Outcome WRTXPresetFile::save (WRTXPresetTarget& settings, const juce::File& file)
{
    const auto target = withExtension (file);
    if (target == juce::File())
        return failure (target, "No file was chosen.");

    // The target may fail to produce XML; the file is then never touched.
    auto xml = settings.userPresetXml();
    if (xml == nullptr)
        return failure (target, "The settings could not be read.");

    // The stored presetName comes from the file name after withExtension, not from the name the
    // settings had before.
    const auto presetName = target.getFileNameWithoutExtension();
    xml->setAttribute ("product", WRTXProduct::tag);
    xml->setAttribute ("productName", product);
    xml->setAttribute ("presetFormat", presetFormat);
    xml->setAttribute ("presetName", presetName);

    const auto folder = target.getParentDirectory();
    // A missing parent folder is created; if that fails, the message names the folder rather than
    // the file.
    if (! folder.isDirectory() && ! folder.createDirectory())
        return failure (target, "The folder " + folder.getFullPathName() + " could not be created.");

    // Writing goes through a temporary file that then replaces the target, and replacing a folder
    // would delete what it holds: a folder of that name is never overwritten.
    if (target.isDirectory() || ! xml->writeTo (target))
        return failure (target, "The preset could not be written to " + target.getFullPathName()
                                    + ". Check that the folder is not read-only.");

    // The target takes the new name only after a successful write, so a failed save leaves its
    // name as it was.
    settings.setUserPresetName (presetName);
    return { true, {}, target };
}

WRTXPresetFile::Outcome WRTXPresetFile::check (const juce::File& file, std::unique_ptr<juce::XmlElement>* parsed)
{
    const auto q = quoted (file);

    if (! isPresetExtension (file))
        return failure (file, q + " is not a " + product + " preset. " + product + " presets end in " + extension + ".");
    if (! file.existsAsFile())
        return failure (file, q + " could not be found.");

    // Size is checked before reading, so nothing empty or larger than largestFile (1 MiB) is
    // loaded into memory.
    const auto size = file.getSize();
    if (size <= 0)
        return failure (file, q + " is empty, so it was not loaded.");
    if (size > largestFile)
        return failure (file, q + " is too large to be a preset, so it was not loaded.");

    // This one sentence is shared by every structural failure, from reading the bytes through the
    // completeness test.
    const auto damaged = failure (file, q + " is damaged or incomplete, so it was not loaded.");

    juce::MemoryBlock bytes;
    // The raw bytes are screened by XmlGuard before any parse, and text that fails is never given
    // to the parser.
    if (! file.loadFileAsData (bytes) || ! XmlGuard::isSafeToParse (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return damaged;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    auto root = juce::parseXML (text);
    if (root == nullptr)
        return damaged;

    // The text must end with the root's closing tag, or with "/>" for a root without children, so
    // a file whose text stops before the root is closed is rejected as damaged.
    const auto ending = text.trimEnd();
    const auto complete = ending.endsWith ("</" + root->getTagName() + ">")
                       || (root->getNumChildElements() == 0 && ending.endsWith ("/>"));
    if (! complete)
        return damaged;

    const auto productAttribute = root->getStringAttribute ("product");
    // A root with the wrong tag, or with the right tag but a product attribute naming something
    // else, is foreign. An empty product attribute is accepted, so files without one still load.
    // The message names the other product when the file says which, preferring productName over
    // product.
    if (! root->hasTagName (WRTXProduct::tag) || (productAttribute.isNotEmpty() && productAttribute != WRTXProduct::tag))
    {
        const auto named = root->hasAttribute ("productName") ? root->getStringAttribute ("productName") : productAttribute;
        return failure (file, named.isNotEmpty() ? q + " is a preset for " + named + ", so it was not loaded."
                                                 : q + " is not a " + product + " preset, so it was not loaded.");
    }

    // One usable PARAM child is enough to pass; the values themselves are left to the target.
    auto usable = false;
    for (const auto* child : root->getChildIterator())
        usable = usable || isUsableParam (*child);
    if (! usable)
        return failure (file, q + " has no " + product + " settings in it, so it was not loaded.");

    // The root is moved out only on success, so on any failure *parsed is left untouched.
    if (parsed != nullptr)
        *parsed = std::move (root);
    return { true, {}, file };
}

WRTXPresetFile::Outcome WRTXPresetFile::load (WRTXPresetTarget& settings, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> parsed;
    auto outcome = check (file, &parsed);
    if (! outcome.ok)
        return outcome;

    // The target can still refuse XML that passed check, and that is reported as not a preset. The
    // preset takes the file name without its extension.
    if (! settings.loadUserPresetState (*parsed, file.getFileNameWithoutExtension()))
        return failure (file, quoted (file) + " is not a " + product + " preset, so it was not loaded.");

    return { true, {}, file };
}
