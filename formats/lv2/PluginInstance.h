#pragma once

#include "formats/lv2/ControlPortWatch.h"
#include "formats/lv2/HostFeatures.h"
#include "formats/lv2/PluginMessageThread.h"
#include "formats/lv2/PortLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <array>
#include <memory>

class WRTXProcessor;

namespace wrtx::lv2
{

/** One instance of the LV2 plug-in: the processor behind a host's ports.

    The host's control ports reach the processor through its lock-free hand-over (a changed port is
    heard from the block it changes in); the enabled port is the processor's bypass; the latency
    port tells the latency rule from activation on and again at the start of every block; the MIDI
    port feeds MIDI learn. Every port but the audio ones may stay unconnected, and an audio port
    left unconnected reads as silence. Blocks of any length are run in pieces of the length the
    processor was prepared for.

    Made, activated, saved and restored on the host's non-audio threads (these may allocate); run
    on its audio thread, where nothing allocates, locks or waits. */
class PluginInstance final
{
public:
    PluginInstance (const PortLayout& layout, double sampleRate, const HostFeatures& features);
    ~PluginInstance();

    void connect (std::uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void run (std::uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    WRTXProcessor& getProcessor() noexcept { return *processor; }
    const PortLayout& getLayout() const noexcept { return layout; }

    /** The block length the processor is prepared for when the host names none it can use. */
    static constexpr int defaultBlockLength = 1024;

    /** The longest piece a block is run in: a host's larger blocks are cut to it. */
    static constexpr int longestPreparedBlock = 8192;

    /** MIDI events taken from one piece of a block; the rest of a flood is passed over. */
    static constexpr int midiEventsPerPiece = 512;

private:
    void takeControlPorts() noexcept;
    void runPiece (int start, int length) noexcept;
    void takeMidi (int start, int length) noexcept;
    void writeLatency() noexcept;

    const juce::ScopedJuceInitialiser_GUI initialiser;
    const juce::SharedResourcePointer<PluginMessageThread> messageThread;

    const PortLayout layout;
    std::unique_ptr<WRTXProcessor> processor;
    const double sampleRate;
    const int blockLength;

    struct Urids
    {
        std::uint32_t sequence = 0, midiEvent = 0, string = 0, integer = 0, stateKey = 0, programKey = 0;
    };
    const Urids urids;

    std::array<const float*, 2> audioIn {};
    std::array<float*, 2> audioOut {};
    ControlPortWatch::Ports controls {};
    const float* freeWheeling = nullptr;
    float* latency = nullptr;
    const LV2_Atom_Sequence* midiIn = nullptr;

    ControlPortWatch watch;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    bool offline = false;

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};

} // namespace wrtx::lv2
