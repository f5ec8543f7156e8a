// Writes the fuzzers' starting points: a saved state with every member, and a preset file.

#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    const juce::String which (argv[2]);

    WRTXProcessor p;
    p.setCurrentProgram (4);
    p.getParameterTree().getParameter ("haunt")->setValueNotifyingHost (0.3f);
    p.selectCompareSlot (WRTXProcessor::Slot::B);
    p.getParameterTree().getParameter ("drift")->setValueNotifyingHost (0.9f);

    if (which == "StateFuzzer")
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return folder.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
    }

    return WRTXPresetFile::save (p, folder.getChildFile ("seed.wraithtonepreset")).ok ? 0 : 1;
}
