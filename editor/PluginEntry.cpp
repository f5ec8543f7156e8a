#include "editor/SparkEditor.h"

/** The plug-in's entry point: a new processor, with this editor, for every instance a host makes. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WRTXProcessor (&SparkEditor::create);
}
