#pragma once

#include "formats/lv2/PluginMessageThread.h"
#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <optional>

namespace wrtx::lv2
{

class PluginInstance;

/** The editor as the LV2 plug-in's UI, in a window the host gives (X11), for hosts that offer
    instance access: the editor follows the processor as it always does, and every parameter the
    processor changes (a knob, A/B, a preset, undo, MIDI learn, the host's own ports) is written to
    its port through the host's write function, with the knob's grab and release where the host
    takes them, so that the host shows it, records its automation and saves it.

    Lives on the host's UI thread, which is the message thread while it lives and runs the messages
    in idle(). */
class PluginUi final : private juce::Component,
                       private juce::ComponentListener,
                       private juce::AudioProcessorListener
{
public:
    struct Host
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        LV2UI_Widget parent = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        const LV2_URID_Map* map = nullptr;               // needed only for the scale factor
        const LV2_Options_Option* options = nullptr;     // the scale factor at the start
    };

    PluginUi (PluginInstance& instance, const Host& host, LV2UI_Widget* widget);
    ~PluginUi() override;

    /** The host's idle call: runs the messages, then writes the ports that changed. */
    int idle();

    /** The host resized the window. */
    int resizeFromHost (int width, int height);

    /** The host's display scale (ui:scaleFactor), asked for and told through the options interface;
        the editor comes at it on top of the size the user chose. */
    std::uint32_t getOptions (LV2_Options_Option* asked);
    std::uint32_t setOptions (const LV2_Options_Option* given);

    bool hasEditor() const noexcept { return editor != nullptr; }

private:
    void writeChangedPorts();
    void requestResize();
    bool isScaleFactor (const LV2_Options_Option& option) const noexcept;
    std::optional<float> scaleIn (const LV2_Options_Option& option) const noexcept;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    const juce::SharedResourcePointer<HostDrivenEventLoop> eventLoop;
    PluginInstance& instance;
    juce::AudioProcessor& processor;
    Host host;
    std::uint32_t scaleFactorKey = 0, floatType = 0;
    std::optional<float> scaleFactor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool hostRequestedResize = false;

    // What changed since the last idle call, per parameter, from whichever thread changed it.
    struct Pending
    {
        std::atomic<bool> value { false }, grabbed { false }, released { false };
    };
    std::array<Pending, parameters::count> pending;

    JUCE_DECLARE_NON_COPYABLE (PluginUi)
};

} // namespace wrtx::lv2
