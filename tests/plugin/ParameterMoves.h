#pragma once

#include "plugin/PluginProcessor.h"

namespace wrtx::testing
{

/** A knob turn as the editor makes it: a gesture around the change, in the parameter's own units. */
inline void turn (WRTXProcessor& p, const char* id, float value)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

/** A parameter's value in its own units. */
inline float valueOf (WRTXProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

} // namespace wrtx::testing
