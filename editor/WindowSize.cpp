#include "editor/WindowSize.h"

#include "product/Product.h"

#include <cmath>
#include <cstdlib>

namespace windowsize
{

namespace
{
    constexpr const char* scaleKey = "windowScale";
    constexpr float fallback = 1.0f;

    /** The whole text as a number, or the fallback: a damaged value must not shrink the window to
        the smallest size the way a plain conversion (which reads garbage as 0) would. */
    float parse (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return fallback;
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const auto value = std::strtod (start, &end);
        if (end == start || *end != '\0')
            return fallback;
        return static_cast<float> (value);
    }
}

juce::PropertiesFile::Options options (const juce::String& application)
{
    juce::PropertiesFile::Options o;
    o.applicationName = application;
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // The framework would put the folder straight into the home folder; ~/.config is where
    // Linux programs keep their settings.
    o.folderName = juce::String (".config/") + WRTXProduct::company;
   #else
    o.folderName = WRTXProduct::company;
   #endif
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = 0;
    return o;
}

float load (const juce::String& application)
{
    const juce::PropertiesFile file (options (application));
    const auto scale = file.containsKey (scaleKey) ? parse (file.getValue (scaleKey)) : fallback;
    if (! std::isfinite (scale))
        return fallback;
    return juce::jlimit (smallest, largest, scale);
}

void save (const juce::String& application, float scale)
{
    juce::PropertiesFile file (options (application));
    const auto text = juce::String (juce::jlimit (smallest, largest, std::isfinite (scale) ? scale : fallback), 4);
    if (file.getValue (scaleKey) == text)
        return;
    file.setValue (scaleKey, text);
    file.saveIfNeeded();
}

} // namespace windowsize
