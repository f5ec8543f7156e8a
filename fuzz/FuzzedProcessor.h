#pragma once

#include "plugin/PluginProcessor.h"

namespace wrtx::fuzzing
{

/** The processor every input is fed to: made once and never destroyed, as the fuzzer calls until
    the process ends. */
inline WRTXProcessor& processor()
{
    static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new WRTXProcessor();
    juce::ignoreUnused (juceRunning);
    return *instance;
}

/** Everything the processor would save: the measure of "nothing changed". */
inline juce::MemoryBlock stateOf (WRTXProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

} // namespace wrtx::fuzzing
