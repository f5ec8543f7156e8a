#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace wrtx
{

/** Every parameter's normalised value in parameter order, and where the settings came from. */
struct Snapshot
{
    std::vector<float> values;
    juce::String tag;

    bool isEmpty() const noexcept { return values.empty() && tag.isEmpty(); }

    /** Same length, every value equal (a NaN never is) and the same tag. */
    bool operator== (const Snapshot& other) const noexcept
    {
        if (values.size() != other.values.size() || tag != other.tag)
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (! (values[i] == other.values[i]))
                return false;
        return true;
    }

    bool operator!= (const Snapshot& other) const noexcept { return ! (*this == other); }
};

} // namespace wrtx
