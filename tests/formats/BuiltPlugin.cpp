/*
 * Locates the built VST3 or LV2 binaries from build-time paths and loads one through JUCE hosting.
 * Loading picks the format manager's format with the matching name. For LV2, it first scans the
 * bundle's parent folder. It then needs exactly one description for the identifier and
 * instantiates at 48 kHz with 512-sample blocks.
 */
#include "tests/formats/BuiltPlugin.h"

namespace wrtx::testing
{
juce::String BuiltPlugin::identifier() const
{
    // The VST3 module sits in Contents/<architecture>/ inside the bundle.
    if (juce::String (formatName) == "VST3")
        return juce::File (WRTX_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();
    // The mono LV2 plug-in has its own URI beside the stereo one.
    return channels == 1 ? WRTX_LV2_MONO_URI : WRTX_LV2_URI;
}

juce::File BuiltPlugin::moduleFile() const
{
    const auto folder = juce::String (formatName) == "VST3" ? juce::File (WRTX_VST3_MODULE_DIR) : juce::File (WRTX_LV2_BUNDLE);
    // The search is not recursive. It takes the first .so found, or a default File when none
    // exists.
    return folder.findChildFiles (juce::File::findFiles, false, "*.so").getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> BuiltPlugin::load (juce::AudioPluginFormatManager& manager,
                                                              juce::PluginDescription& description,
                                                              juce::String& error) const
{
    juce::AudioPluginFormat* hostFormat = nullptr;
    // If several formats share the name, the last one wins.
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == formatName)
            hostFormat = manager.getFormat (i);
    if (hostFormat == nullptr)
    {
        error = juce::String ("no ") + formatName + " hosting";
        return nullptr;
    }

    // LV2 plug-ins are found by URI among the bundles of the search path.
    if (juce::String (formatName) == "LV2")
        hostFormat->searchPathsForPlugins (juce::FileSearchPath (juce::File (WRTX_LV2_BUNDLE).getParentDirectory().getFullPathName()), false);

    juce::OwnedArray<juce::PluginDescription> found;
    hostFormat->findAllTypesForFile (found, identifier());
    // Zero matches and several matches are both failures, and the count goes into the error.
    if (found.size() != 1)
    {
        error = juce::String (found.size()) + " plug-ins found in " + identifier();
        return nullptr;
    }

    // The description is copied out before instantiation, so the caller keeps it even when
    // creation fails.
    description = *found[0];
    return manager.createPluginInstance (description, 48000.0, 512, error);
}

} // namespace wrtx::testing
