#pragma once

#include "kit/Icon.h"
#include "kit/KitTypes.h"
#include "kit/SceneArt.h"
#include "plugin/Parameters.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** Where everything of the editor sits, in design units of its 960 x 600 design, with the text a
    user reads on each control's tooltip: the one table the editor is laid out from. */
namespace editorlayout
{

inline constexpr int designWidth = 960;
inline constexpr int designHeight = 600;

// The dark bars: the header across the top and the footer across the bottom, with the thin rules
// that group the footer's controls.
inline constexpr int headerHeight = 40;
inline constexpr int footerTop = 544;
inline constexpr int footerHeight = 56;
inline constexpr std::array<int, 3> footerRules { 346, 676, 786 };
inline constexpr int footerRuleTop = 554, footerRuleHeight = 36;
inline const juce::Rectangle<float> wordmarkBounds { 24.0f, 8.0f, 0.0f, 10.0f };  // its width follows the picture

struct KnobPlace
{
    const char* id;
    sparkkit::KnobSize size;
    juce::Point<float> centre;
    float diameter;
    const char* minLabel;
    const char* maxLabel;
    const char* tooltip;

    /** The parameter's own name, which hosts' accessibility reads. */
    const char* name() const noexcept
    {
        const auto* parameter = wrtx::parameters::find (id);
        return parameter != nullptr ? parameter->name : id;
    }
};

inline const KnobPlace knobs[] = {
    { WRTXParameterIds::haunt, sparkkit::KnobSize::Large, { 168.0f, 318.0f }, 150.0f, "OFF", "FAR",
      "HAUNT\nThe backwards swell that rises into every phrase and stops on it: how far ahead it starts (up to 2 s) and how loud. 0 to 100 %." },
    { WRTXParameterIds::space, sparkkit::KnobSize::Large, { 792.0f, 318.0f }, 150.0f, "DRY", "VAST",
      "SPACE\nThe long hall the ghost trails into: its length and how much of it you hear. 0 to 100 %." },
    { WRTXParameterIds::whisper, sparkkit::KnobSize::Medium, { 168.0f, 484.0f }, 56.0f, "", "",
      "WHISPER\nThins the voice to a whisper (less body, more air), then above 50 % adds a breath layer that follows the words. 0 to 100 %." },
    { WRTXParameterIds::drift, sparkkit::KnobSize::Medium, { 792.0f, 484.0f }, 56.0f, "", "",
      "DRIFT\nPitches the voice away (down on GHOST) and lets it waver slowly. 0 to 100 %." },
    { WRTXParameterIds::mix, sparkkit::KnobSize::Small, { 178.0f, 572.0f }, 22.0f, "", "",
      "MIX\nThe ghost against your dry signal. 0 to 100 %." },
};

/** The keys of the header, left to right. */
enum class HeaderKey
{
    menu,
    save,
    previousPreset,
    nextPreset,
    a,
    b,
    aToB,
    undo,
    redo,
    settings,
    help
};

struct HeaderPlace
{
    HeaderKey key;
    const char* name;  // the component's name, which hosts' accessibility reads
    spark::Icon icon;
    const char* label;
    juce::Rectangle<int> bounds;
    const char* tooltip;
};

inline const HeaderPlace headerKeys[] = {
    { HeaderKey::menu, "Menu", spark::Icon::menu, "", { 240, 6, 28, 28 }, "MENU\nPresets, reset to default, save and load preset files, check for updates." },
    { HeaderKey::save, "Save", spark::Icon::save, "", { 272, 6, 28, 28 }, "SAVE\nSave these settings as a preset file." },
    { HeaderKey::previousPreset, "Previous preset", spark::Icon::previous, "", { 524, 6, 28, 28 }, "PREVIOUS PRESET" },
    { HeaderKey::nextPreset, "Next preset", spark::Icon::next, "", { 556, 6, 28, 28 }, "NEXT PRESET" },
    { HeaderKey::a, "A", spark::Icon::none, "A", { 684, 6, 28, 28 }, "A\nEdit settings A." },
    { HeaderKey::b, "B", spark::Icon::none, "B", { 716, 6, 28, 28 }, "B\nEdit settings B." },
    { HeaderKey::aToB, "A>B", spark::Icon::none, "A>B", { 748, 6, 44, 28 }, "A>B\nOn A: copy A to B. On B: copy A over these settings." },
    { HeaderKey::undo, "Undo", spark::Icon::undo, "", { 804, 6, 28, 28 }, "UNDO\nCtrl+Z" },
    { HeaderKey::redo, "Redo", spark::Icon::redo, "", { 836, 6, 28, 28 }, "REDO\nCtrl+Shift+Z or Ctrl+Y" },
    { HeaderKey::settings, "Settings", spark::Icon::settings, "", { 876, 6, 28, 28 }, "SETTINGS\nWindow size, MIDI, notices, about." },
    { HeaderKey::help, "Help", spark::Icon::help, "", { 908, 6, 28, 28 }, "HELP\nOpens the manual." },
};

/** The place of a header key (the table holds every key once, in the enum's order). */
inline const HeaderPlace& placeOf (HeaderKey key) { return headerKeys[static_cast<size_t> (key)]; }

/** The tooltip of each type key, in the order of the parameter table's type names (the keys' labels). */
inline const std::array<const char*, wrtx::parameters::typeNames.size()> typeTooltips {
    "GHOST\nThe classic wraithtone: pitched down, a long hall.",
    "BANSHEE\nA wailing spirit: pitched up, a brighter face, more hall.",
    "RESTLESS\nThe ghost with a low ring-modulated buzz in it.",
    "LINGERING\nA spirit that will not leave: further down, a longer, wetter hall.",
};

inline constexpr int lastType = static_cast<int> (wrtx::parameters::typeNames.size()) - 1;

inline juce::Rectangle<int> typeKeyBounds (int type) { return { 356 + 80 * type, 558, 76, 28 }; }

inline const juce::Rectangle<int> veilBounds { 410, 150, 200, 250 };
inline const juce::Rectangle<int> logoBounds { 280, 44, 400, 104 };
inline const juce::Rectangle<int> presetFieldBounds { 304, 6, 216, 28 };
inline const juce::Rectangle<int> inputMeterBounds { 24, 544, 120, 56 };
inline const juce::Rectangle<int> outputMeterBounds { 212, 544, 120, 56 };
inline const juce::Rectangle<int> engageBounds { 800, 552, 136, 40 };
inline const juce::Rectangle<int> liveBounds { 688, 558, 88, 28 };

/** The shades the scene paints under the large and medium knobs. */
inline const std::vector<SceneArt::Shade> knobShades { { 168.0f, 332.0f, 150.0f }, { 792.0f, 332.0f, 150.0f },
                                                       { 168.0f, 484.0f, 90.0f }, { 792.0f, 484.0f, 90.0f } };

inline constexpr const char* presetTooltip = "PRESET\nThe preset these settings came from. Click for the list.";
inline constexpr const char* engageTooltip = "ENGAGE\nThe effect on or off (the host's bypass). The timing stays the same either way.";
inline constexpr const char* liveTooltip = "LIVE\nOff: the swell comes before every phrase; the plug-in reports up to 2 s of latency (less in Pro Tools) "
                                           "and the host lines it up. On: no latency and no swell, for singing through it.";

} // namespace editorlayout
