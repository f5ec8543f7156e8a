// The LV2 entry points hosts look up: the two plug-ins (stereo, then mono) and the editor as their
// UI. Nothing else of the binary is visible to a host (cmake/exports/lv2.map).

#include "formats/lv2/BundleUris.h"
#include "formats/lv2/HostFeatures.h"
#include "formats/lv2/PluginInstance.h"
#include "formats/lv2/PluginUi.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    using wrtx::lv2::BundleUris;
    using wrtx::lv2::HostFeatures;
    using wrtx::lv2::PluginInstance;
    using wrtx::lv2::PluginUi;

    // The handle a host passes back is the PluginInstance pointer that instantiate made with new.
    PluginInstance& instanceOf (LV2_Handle handle) { return *static_cast<PluginInstance*> (handle); }

    const void* pluginExtension (const char* uri);

    LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        // A rate that is zero, negative, NaN or infinite is refused before anything is built; the
        // negated test also catches NaN, for which every comparison is false.
        if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
            return nullptr;
        // Nothing may be thrown into a host's C: a plug-in that cannot be made is refused.
        try
        {
            // The descriptor's URI picks the layout whose channel count maps to the same URI, so
            // the stereo and mono descriptors each make their own kind.
            for (const auto& layout : wrtx::lv2::layouts)
                if (std::strcmp (descriptor->URI, BundleUris::plugin (layout.channels).c_str()) == 0)
                    return new PluginInstance (layout, sampleRate, HostFeatures::read (features));
        }
        catch (...)
        {
        }
        // An unknown URI, or a throw while building, ends here; a host takes nullptr as a refusal.
        return nullptr;
    }

    LV2_Descriptor describe (const wrtx::lv2::PortLayout& layout)
    {
        // Fields in LV2_Descriptor order: URI, instantiate, connect_port, activate, run,
        // deactivate (nothing to do), cleanup (deletes the instance), extension_data. The URI
        // points into a static string of BundleUris, so it outlives the descriptor.
        return {
            BundleUris::plugin (layout.channels).c_str(),
            instantiate,
            [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
            [] (LV2_Handle handle) { instanceOf (handle).activate(); },
            [] (LV2_Handle handle, uint32_t frames) { instanceOf (handle).run (frames); },
            [] (LV2_Handle) {},
            [] (LV2_Handle handle) { delete &instanceOf (handle); },
            pluginExtension,
        };
    }

    const void* pluginExtension (const char* uri)
    {
        // Built once and shared by every instance: the handle passed to each call picks the
        // instance; the flags and features arguments go unused.
        static const LV2_State_Interface state {
            [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const*)
            { return instanceOf (handle).save (store, stateHandle); },
            [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const*)
            { return instanceOf (handle).restore (retrieve, stateHandle); },
        };
        // Only the state interface is offered; any other URI gets nullptr.
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    //==============================================================================
    PluginUi& uiOf (LV2UI_Handle handle) { return *static_cast<PluginUi*> (handle); }

    bool isOneOfOurs (const char* pluginUri)
    {
        // Accepts the stereo or the mono plug-in URI; a null URI matches neither.
        for (const auto& layout : wrtx::lv2::layouts)
            if (pluginUri != nullptr && std::strcmp (pluginUri, BundleUris::plugin (layout.channels).c_str()) == 0)
                return true;
        return false;
    }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // The editor needs the instance itself, and a window to live in.
        auto* instance = static_cast<PluginInstance*> (const_cast<void*> (HostFeatures::find (features, LV2_INSTANCE_ACCESS_URI)));
        auto* parent = const_cast<void*> (HostFeatures::find (features, LV2_UI__parent));
        // Lacking instance access, a parent window, a place for the widget or one of this bundle's
        // plug-ins, the host gets no UI.
        if (instance == nullptr || parent == nullptr || widget == nullptr || ! isOneOfOurs (pluginUri))
            return nullptr;

        // The remaining features are optional and passed on as found, each nullptr where the host
        // lacks it.
        PluginUi::Host host;
        host.write = write;
        host.controller = controller;
        host.parent = parent;
        host.resize = static_cast<const LV2UI_Resize*> (HostFeatures::find (features, LV2_UI__resize));
        host.touch = static_cast<const LV2UI_Touch*> (HostFeatures::find (features, LV2_UI__touch));
        host.map = static_cast<const LV2_URID_Map*> (HostFeatures::find (features, LV2_URID__map));
        host.options = static_cast<const LV2_Options_Option*> (HostFeatures::find (features, LV2_OPTIONS__options));

        try
        {
            auto ui = std::make_unique<PluginUi> (*instance, host, widget);
            // When the processor has no editor, the UI is refused and unique_ptr deletes it;
            // release() hands ownership to the host only on success.
            return ui->hasEditor() ? ui.release() : nullptr;
        }
        catch (...)
        {
            return nullptr;
        }
    }

    const void* uiExtension (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return uiOf (handle).idle(); } };
        // As a UI extension, ui_resize is called with the UI's own handle, so the feature handle
        // stays nullptr.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                           { return uiOf (handle).resizeFromHost (width, height); } };
        // Declared with LV2_Handle, but here each handle is a PluginUi's.
        static const LV2_Options_Interface options {
            [] (LV2_Handle handle, LV2_Options_Option* asked) { return uiOf (handle).getOptions (asked); },
            [] (LV2_Handle handle, const LV2_Options_Option* given) { return uiOf (handle).setOptions (given); },
        };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;
        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &options;
        return nullptr;
    }
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Built on the first call, stereo at index 0 and mono at 1, the order of layouts.
    static const LV2_Descriptor descriptors[] { describe (wrtx::lv2::layouts[0]), describe (wrtx::lv2::layouts[1]) };
    // Hosts ask from index 0 upwards until nullptr, so index 2 ends the list.
    return index < std::size (descriptors) ? &descriptors[index] : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        BundleUris::ui().c_str(),
        instantiateUi,
        [] (LV2UI_Handle handle)
        {
            // The host's thread is the message thread until the last editor has gone.
            const juce::SharedResourcePointer<wrtx::lv2::HostDrivenEventLoop> eventLoop;
            // The SharedResourcePointer holds the shared event loop alive across the delete, so
            // even the last editor is torn down with the loop still in place.
            delete &uiOf (handle);
        },
        [] (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {},  // the editor follows the processor itself
        uiExtension,
    };
    // One UI, shared by both plug-ins.
    return index == 0 ? &descriptor : nullptr;
}
