/*
 * Builds the settings popup menu and acts on the chosen id. Each window scale is ticked when the
 * window is within 0.01 of it and enabled when ticked or when it fits the screen; the MIDI section
 * enables clearing only when at least one parameter has a mapping. choose decodes ids back into
 * actions, using the Window callbacks for sizes and the processor's MIDI learn for clearing.
 */
#include "editor/SettingsMenu.h"

#include "editor/MenuText.h"
#include "editor/WindowSize.h"
#include "product/Product.h"

#include <cmath>

namespace
{
    // A window this close to a listed scale is at that scale (sizes are whole pixels).
    constexpr float scaleTolerance = 0.01f;
    constexpr float percent = 100.0f;
} // namespace

SettingsMenu::SettingsMenu (WRTXProcessor& p, UserMessages& m, orvelnotices::Overlay& n, Window w)
    : processor (p), messages (m), notices (n), window (std::move (w))
{
}

juce::PopupMenu SettingsMenu::build()
{
    juce::PopupMenu menu;

    const auto current = window.scale();
    juce::PopupMenu sizes;
    for (const auto scale : windowsize::scales)
    {
        // Ids carry the rounded percent: a scale of 1.25 gives id 225 and the label "125 %".
        const auto itemPercent = juce::roundToInt (scale * percent);
        const auto ticked = std::abs (current - scale) < scaleTolerance;
        // The current size stays enabled even where it no longer fits the screen.
        sizes.addItem (scaleItemBase + itemPercent, juce::String (itemPercent) + " %", ticked || window.fits (scale), ticked);
    }
    menu.addSubMenu ("Window size", sizes);

    menu.addSeparator();
    menu.addSectionHeader ("MIDI");
    menu.addItem (-1, "Right-click a control to learn it", false);
    auto anyMapped = false;
    // Only ranged parameters have an ID to look up; cc and channel are outputs that go unused, and
    // once anyMapped is true the || skips further lookups.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            int cc = 0, channel = 0;
            anyMapped = anyMapped || processor.getMidiLearn().getMappingFor (ranged->getParameterID(), cc, channel);
        }
    menu.addItem (clearMappingsItem, "Clear all MIDI mappings", anyMapped);

    menu.addSeparator();
    orvelnotices::addMenuItem (menu, notices);

    menu.addSeparator();
    menu.addItem (aboutItem, menutext::withEllipsis (juce::String ("About ") + WRTXProduct::name));
    menu.addItem (-1, juce::String ("Version ") + WRTXProduct::version, false);
    return menu;
}

void SettingsMenu::choose (int id)
{
    if (id < 1)
        return;
    // Ids 1 and 2 are matched first; anything above 100 is a size, decoded back as id 225 → 125 /
    // 100 = 1.25.
    if (id == clearMappingsItem)
        processor.getMidiLearn().clearAllMappings();
    else if (id == aboutItem)
        showAbout();
    else if (id > scaleItemBase)
        window.setScale (static_cast<float> (id - scaleItemBase) / percent);
}

void SettingsMenu::showAbout()
{
    messages.show (WRTXProduct::name, juce::String ("Version ") + WRTXProduct::version + "\n" + WRTXProduct::company + "\n" + WRTXProduct::website);
}
