#pragma once

#include "kit/Knob.h"

#include <functional>

namespace wrtxkit
{

/** The product's knob: placed by its dial's centre and diameter, with a compact layout for the
    smallest size, and quick mouse-wheel moves merged into one undo step. */
class KitKnob : public sparkkit::Knob
{
public:
    /** Wheel steps closer together than this belong to one burst, which undoes as one step. */
    static constexpr double wheelBurstMilliseconds = 650.0;

    using Clock = std::function<double()>;

    /** `centre` is in the parent's coordinates. `clock` gives milliseconds (the high-resolution
        counter unless another is given). */
    KitKnob (const sparkkit::KitFonts& fonts, sparkkit::Finish finish, sparkkit::KnobSize size, juce::String name,
             juce::Colour accent, juce::Point<float> centre, float diameter, Clock clock = {});

    /** The undo history's suppress counter: while raised, a gesture records no undo step. Null
        (the default) makes every wheel step its own step. */
    int* undoSuppress = nullptr;

    sparkkit::Layout layout() const override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    sparkkit::Layout smallLayout() const;

    const Clock clock;
    double lastWheelStep = -1.0e9;
};

} // namespace wrtxkit
