#pragma once

#include "kit/Key.h"

#include <functional>

namespace wrtxkit
{

/** A kit key of the footer (the types, LIVE): a menu click opens `onMenu` and never presses it. */
class FootKey : public sparkkit::Key
{
public:
    FootKey (const sparkkit::KitFonts& fonts, sparkkit::Finish finish, juce::String name, juce::String label,
             juce::Colour accent, bool led);

    std::function<void()> onMenu;

    void mouseDown (const juce::MouseEvent& e) override;
};

} // namespace wrtxkit
