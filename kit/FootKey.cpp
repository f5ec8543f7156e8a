/*
 * A kit Key whose name and title are set apart from its label; a popup-menu click goes to onMenu
 * and does not press it.
 */
#include "kit/FootKey.h"

namespace wrtxkit
{

FootKey::FootKey (const sparkkit::KitFonts& f, sparkkit::Finish fin, juce::String name, juce::String label,
                  juce::Colour a, bool lamp)
    : sparkkit::Key (f, fin, label, a, lamp)
{
    setName (name);
    setTitle (name);
}

void FootKey::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onMenu)
            onMenu();
        return;
    }
    sparkkit::Key::mouseDown (e);
}

} // namespace wrtxkit
