/*
 * Shows the processor's editor inside the host's window and reports each parameter change to the
 * host's ports. The listener callbacks may run on any thread, so they only set per-parameter
 * atomic flags. The host's idle call then runs the waiting messages on its UI thread and writes
 * every flagged value, wrapped in touch grab and release. The scale factor is read from the
 * options at start and later through getOptions and setOptions, and each change asks the host for
 * a new size. hostRequestedResize keeps a resize the host started from being sent back to it as a
 * request.
 */
#include "formats/lv2/PluginUi.h"

#include "formats/lv2/PluginInstance.h"
#include "plugin/PluginProcessor.h"

#include <lv2/atom/atom.h>

namespace wrtx::lv2
{

namespace
{
    // The value a parameter's port takes: its plain value, and for bypass the host's enabled port,
    // on when the effect is.
    float portValueOf (const juce::AudioProcessorParameter& parameter, int row) noexcept
    {
        // A normalised bypass of 0.8 gives 0.0 on the enabled port and 0.2 gives 1.0. Ranged
        // parameters are converted to their plain value, and any other parameter passes its
        // normalised value.
        const auto value = parameter.getValue();
        if (row == PortLayout::bypassParameter)
            return value > 0.5f ? 0.0f : 1.0f;
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
            return ranged->convertFrom0to1 (value);
        return value;
    }
} // namespace

PluginUi::PluginUi (PluginInstance& pluginInstance, const Host& hostGiven, LV2UI_Widget* widget)
    : instance (pluginInstance),
      processor (pluginInstance.getProcessor()),
      host (hostGiven),
      editor (processor.createEditorIfNeeded())
{
    // Without an editor nothing else is set up; callers can check this through hasEditor.
    if (editor == nullptr)
        return;

    if (host.map != nullptr)
    {
        scaleFactorKey = host.map->map (host.map->handle, LV2_UI__scaleFactor);
        floatType = host.map->map (host.map->handle, LV2_ATOM__Float);
        // Stops at a zero key or a null value. If several options carry a valid scale, the last
        // one wins.
        for (auto* option = host.options; option != nullptr && option->key != 0 && option->value != nullptr; ++option)
            if (const auto scale = scaleIn (*option); scale.has_value())
                scaleFactor = scale;
    }

    // Measured in this component's coordinates, so any scale already on the editor is included.
    const auto size = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (size.getWidth(), size.getHeight());
    addAndMakeVisible (*editor);
    setOpaque (true);
    setVisible (false);
    removeFromDesktop();
    // The window becomes a child of the host's parent before its handle goes back through widget.
    addToDesktop (0, host.parent);
    editor->addComponentListener (this);
    *widget = getWindowHandle();
    setVisible (true);

    if (scaleFactor.has_value())
        editor->setScaleFactor (*scaleFactor);
    requestResize();

    // The host's ports learn what the plug-in holds now (MIDI learn or a preset may have moved it
    // while no editor was open).
    for (auto& entry : pending)
        entry.value = true;
    // Added only after every entry has been flagged, so the first idle writes all ports.
    processor.addListener (this);
}

PluginUi::~PluginUi()
{
    processor.removeListener (this);
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        processor.editorBeingDeleted (editor.get());
    }
}

int PluginUi::idle()
{
    eventLoop->processPendingEvents();
    writeChangedPorts();
    return 0;
}

void PluginUi::writeChangedPorts()
{
    const auto& all = processor.getParameters();
    // Limited by both the table's count and the processor's own parameter list.
    for (int row = 0; row < parameters::count && row < all.size(); ++row)
    {
        auto& entry = pending[static_cast<size_t> (row)];
        const auto port = instance.getLayout().portOfParameter (row);
        const auto grab = [&] (bool grabbed)
        {
            if (host.touch != nullptr && host.touch->touch != nullptr)
                host.touch->touch (host.touch->handle, port, grabbed);
        };

        // Grab comes before the value and release comes after it, so a value written within a
        // gesture falls inside the host's touch.
        if (entry.grabbed.exchange (false))
            grab (true);
        auto* parameter = all[row];
        if (entry.value.exchange (false) && host.write != nullptr && parameter != nullptr)
        {
            const auto value = portValueOf (*parameter, row);
            host.write (host.controller, port, sizeof (float), 0, &value);
        }
        if (entry.released.exchange (false))
            grab (false);
    }
}

void PluginUi::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (index >= 0 && index < parameters::count)
        pending[static_cast<size_t> (index)].value = true;
}

void PluginUi::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < parameters::count)
        pending[static_cast<size_t> (index)].grabbed = true;
}

void PluginUi::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < parameters::count)
        pending[static_cast<size_t> (index)].released = true;
}

int PluginUi::resizeFromHost (int width, int height)
{
    // The setter puts the flag back on return. It stays set through the resized() and
    // componentMovedOrResized() calls that setSize triggers, so the host's size is not requested
    // back from it.
    const juce::ScopedValueSetter<bool> fromHost (hostRequestedResize, true);
    setSize (width, height);
    return 0;
}

void PluginUi::resized()
{
    const juce::ScopedValueSetter<bool> fromHost (hostRequestedResize, true);
    if (editor != nullptr)
    {
        const auto area = editor->getLocalArea (this, getLocalBounds());
        // The editor's constrainer may change the size it actually takes.
        editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
    }
}

void PluginUi::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PluginUi::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The editor changed size by itself, for example when the user drags it, so the host is asked
    // to follow.
    if (wasResized && ! hostRequestedResize)
        requestResize();
}

bool PluginUi::isScaleFactor (const LV2_Options_Option& option) const noexcept
{
    return scaleFactorKey != 0 && option.context == LV2_OPTIONS_INSTANCE && option.subject == 0 && option.key == scaleFactorKey;
}

std::uint32_t PluginUi::getOptions (LV2_Options_Option* asked)
{
    for (auto* option = asked; option != nullptr && option->key != 0; ++option)
        if (isScaleFactor (*option) && scaleFactor.has_value())
        {
            option->type = floatType;
            option->size = sizeof (float);
            // Points into scaleFactor, which stays valid while this UI lives and the scale is
            // unchanged.
            option->value = &*scaleFactor;
        }
    return LV2_OPTIONS_SUCCESS;
}

std::uint32_t PluginUi::setOptions (const LV2_Options_Option* given)
{
    for (auto* option = given; option != nullptr && option->key != 0; ++option)
        if (const auto scale = scaleIn (*option); scale.has_value())
        {
            scaleFactor = scale;
            editor->setScaleFactor (*scale);
            requestResize();
        }
    return LV2_OPTIONS_SUCCESS;
}

std::optional<float> PluginUi::scaleIn (const LV2_Options_Option& option) const noexcept
{
    if (! isScaleFactor (option) || option.type != floatType || option.size != sizeof (float) || option.value == nullptr)
        return std::nullopt;
    // A host's nonsense (negative, absurd, not a number) is left out: the editor stays as it is.
    const auto scale = *static_cast<const float*> (option.value);
    // A value of 2.0 is accepted. A value of 0.1 is rejected, and so is NaN, because both
    // comparisons are false for it.
    return scale >= 0.25f && scale <= 8.0f ? std::optional<float> (scale) : std::nullopt;
}

void PluginUi::requestResize()
{
    if (editor == nullptr)
        return;

    const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());
    // The host is told first, and then this component takes the editor's size.
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, bounds.getWidth(), bounds.getHeight());
    setSize (bounds.getWidth(), bounds.getHeight());
    repaint();
}

} // namespace wrtx::lv2
