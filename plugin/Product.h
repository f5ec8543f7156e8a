#pragma once

/** The product's identity, shared by the host-facing names, saved data and the editor. */
struct WRTXProduct
{
    /** The display name: hosts, the About box, preset files and their messages. */
    static constexpr const char* name = "Palewick Wraithtone Effect";

    /** Names the parameter tree, the saved state's root element and the preset files' root. */
    static constexpr const char* tag = "Wraithtone";

    static constexpr const char* version = "1.0.0";
};
