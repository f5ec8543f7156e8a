#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace wrtx::testing
{

/** Records the areas a component asks to repaint, its own and its children's (in its
    coordinates), without a display. Attach it with `attachTo`; the component owns it then. */
struct RepaintRecorder : juce::CachedComponentImage
{
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component.getLocalBounds());
        component.setCachedComponentImage (recorder);
        recorder->areas.clear();  // attaching repaints the whole component once
        return *recorder;
    }

    size_t count() const noexcept { return areas.size(); }

    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (whole); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Rectangle<int> bounds) : whole (bounds) {}
    juce::Rectangle<int> whole;
};

} // namespace wrtx::testing
