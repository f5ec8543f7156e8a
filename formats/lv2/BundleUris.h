#pragma once

#include <string>

namespace wrtx::lv2
{

/** The URIs the bundle names, all made from the product's LV2 URI: the plug-ins', the editor's, the
    saved state's keys and the factory presets'. Those of the stereo plug-in, the editor, the state
    and the presets are the ones earlier builds wrote into sessions, and stay. */
struct BundleUris
{
    /** The plug-in with this many channels (1 or 2). */
    static const std::string& plugin (int channels);

    static const std::string& ui();

    /** The saved state: the processor's own, as text. */
    static const std::string& stateKey();

    /** A factory preset's number, which restoring applies as the host's program. */
    static const std::string& programKey();

    /** The factory preset of this program number (from 0). */
    static std::string preset (int program);
};

} // namespace wrtx::lv2
