// The built LV2 binary's editor as a host embeds it (X11, with instance access), on a virtual
// display: opened, it tells the host's ports what the plug-in holds; a knob dragged with the mouse
// writes its port through the host's write function, grabbed and released around the move, so that
// the host shows it, records its automation and saves it. Runs under xvfb-run.

#include "formats/lv2/PortLayout.h"
#include "tests/formats/UridMap.h"

#include <gtest/gtest.h>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using wrtx::lv2::PortLayout;
    using wrtx::testing::UridMap;

    void* binary()
    {
        // Never closed: a plug-in's statics and threads may outlive its instances.
        static void* module = dlopen (WRTX_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        return module;
    }

    template <typename Function>
    Function entry (const char* name)
    {
        return binary() != nullptr ? reinterpret_cast<Function> (dlsym (binary(), name)) : nullptr;
    }

    // What the host hears from the editor.
    struct HostSide
    {
        struct Write
        {
            uint32_t port;
            float value;
        };
        std::vector<Write> writes;
        std::vector<std::pair<uint32_t, bool>> touches;
        int width = 0, height = 0;

        static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
        {
            if (size == sizeof (float) && protocol == 0)
                static_cast<HostSide*> (controller)->writes.push_back ({ port, *static_cast<const float*> (buffer) });
        }

        static void touch (LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
        {
            static_cast<HostSide*> (handle)->touches.emplace_back (port, grabbed);
        }

        static int resize (LV2UI_Feature_Handle handle, int width, int height)
        {
            auto& host = *static_cast<HostSide*> (handle);
            host.width = width;
            host.height = height;
            return 0;
        }

        // The last value written to a port, NaN if none.
        float lastWrittenTo (uint32_t port) const
        {
            auto value = std::nanf ("");
            for (const auto& w : writes)
                if (w.port == port)
                    value = w.value;
            return value;
        }
    };

    // A host's own handling of X errors, as a toolkit installs it: noted, never fatal (Xlib's
    // default ends the process).
    int xErrors = 0;
    int noteXError (::Display*, XErrorEvent* error)
    {
        ++xErrors;
        std::fprintf (stderr, "X error %d on request %d.%d\n", error->error_code, error->request_code, error->minor_code);
        return 0;
    }

    struct XConnection
    {
        XConnection() { XSetErrorHandler (noteXError); }
        ::Display* display = XOpenDisplay (nullptr);
        ~XConnection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    };
} // namespace

TEST (Lv2Ui, TheEditorWritesWhatTheUserDoesToTheHostsPorts)
{
    const auto pluginEntry = entry<LV2_Descriptor_Function> ("lv2_descriptor");
    const auto uiEntry = entry<LV2UI_DescriptorFunction> ("lv2ui_descriptor");
    ASSERT_NE (pluginEntry, nullptr) << dlerror();
    ASSERT_NE (uiEntry, nullptr);
    const auto& plugin = *pluginEntry (0);
    const auto& ui = *uiEntry (0);
    const PortLayout layout { 2 };

    XConnection x;
    ASSERT_NE (x.display, nullptr) << "no display: run under xvfb-run";

    UridMap urids;
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* pluginFeatures[] { &mapFeature, nullptr };
    const auto instance = plugin.instantiate (&plugin, 48000.0, WRTX_LV2_BUNDLE, pluginFeatures);
    ASSERT_NE (instance, nullptr);

    std::vector<float> controls (PortLayout::controlCount), audio (4 * 512, 0.0f);
    for (int c = 0; c < PortLayout::controlCount; ++c)
    {
        controls[static_cast<size_t> (c)] = wrtx::parameters::table[static_cast<size_t> (PortLayout::parameterOfControl (c))].defaultValue;
        plugin.connect_port (instance, layout.control (c), &controls[static_cast<size_t> (c)]);
    }
    float enabled = 1.0f;
    plugin.connect_port (instance, layout.enabled(), &enabled);
    for (int ch = 0; ch < 2; ++ch)
    {
        plugin.connect_port (instance, layout.audioIn (ch), audio.data() + ch * 512);
        plugin.connect_port (instance, layout.audioOut (ch), audio.data() + (2 + ch) * 512);
    }
    plugin.activate (instance);
    plugin.run (instance, 512);

    // The host's window for the editor.
    const auto parent = XCreateSimpleWindow (x.display, DefaultRootWindow (x.display), 0, 0, 1200, 800, 0, 0, 0);
    XMapWindow (x.display, parent);
    XSync (x.display, False);

    HostSide host;
    LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, instance };
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    LV2UI_Resize resize { &host, HostSide::resize };
    LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    LV2UI_Touch touch { &host, HostSide::touch };
    LV2_Feature touchFeature { LV2_UI__touch, &touch };
    const LV2_Feature* uiFeatures[] { &mapFeature, &instanceAccess, &parentFeature, &resizeFeature, &touchFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    const auto handle = ui.instantiate (&ui, WRTX_LV2_URI, WRTX_LV2_BUNDLE, HostSide::write, &host, &widget, uiFeatures);
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (widget, nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui.extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // The host's idle calls, about 60 a second, with the plug-in running between them.
    const auto runFor = [&] (std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            idle->idle (handle);
            plugin.run (instance, 512);
            std::this_thread::sleep_for (std::chrono::milliseconds (16));
        }
    };
    runFor (std::chrono::milliseconds (1500));

    // Opened, the editor asks for its size and tells every port what the plug-in holds.
    EXPECT_EQ (host.width, 960);
    EXPECT_EQ (host.height, 600);
    for (int c = 0; c < PortLayout::controlCount; ++c)
    {
        EXPECT_EQ (host.lastWrittenTo (layout.control (c)), controls[static_cast<size_t> (c)]) << "control port " << c;
    }
    EXPECT_EQ (host.lastWrittenTo (layout.enabled()), 1.0f);

    // The HAUNT knob, at (168, 318) of the editor, dragged upwards with the mouse.
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates (x.display, reinterpret_cast<Window> (widget), DefaultRootWindow (x.display), 168, 318, &screenX, &screenY, &child);
    host.writes.clear();
    XTestFakeMotionEvent (x.display, -1, screenX, screenY, 0);
    XTestFakeButtonEvent (x.display, 1, True, 0);
    XFlush (x.display);
    runFor (std::chrono::milliseconds (200));
    for (int step = 1; step <= 10; ++step)
    {
        XTestFakeMotionEvent (x.display, -1, screenX, screenY - 8 * step, 0);
        XFlush (x.display);
        runFor (std::chrono::milliseconds (50));
    }
    XTestFakeButtonEvent (x.display, 1, False, 0);
    XFlush (x.display);
    runFor (std::chrono::milliseconds (300));

    const auto hauntPort = layout.control (wrtx::parameters::indexOf ("haunt"));
    EXPECT_GT (host.lastWrittenTo (hauntPort), 0.55f) << "the dragged knob's port was not written";
    const std::vector<std::pair<uint32_t, bool>> grabbedAndReleased { { hauntPort, true }, { hauntPort, false } };
    EXPECT_EQ (host.touches, grabbedAndReleased);
    for (const auto& w : host.writes)
    {
        EXPECT_EQ (w.port, hauntPort) << "a port the user did not touch was written";
    }

    ui.cleanup (handle);
    XDestroyWindow (x.display, parent);
    plugin.deactivate (instance);
    plugin.cleanup (instance);
}
