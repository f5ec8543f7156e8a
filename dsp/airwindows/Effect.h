#pragma once

#include <cstdint>
#include <string>

namespace orvelworks::airwindows
{

/** A hosted stereo effect, as the engine drives it. */
class Effect
{
public:
    virtual ~Effect() = default;

    virtual std::string name() const = 0;
    virtual uint64_t seed() const = 0;
    virtual void setSampleRate (double sampleRate) = 0;
    virtual int numParameters() const = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) const = 0;
    virtual std::string parameterName (int index) const = 0;
    virtual std::string parameterDisplay (int index) const = 0;
    virtual void process (float** in, float** out, int n) = 0;
    virtual void process (double** in, double** out, int n) = 0;

    /** Rebuilds the effect as it was created, keeping its parameters and sample rate. */
    virtual void reset() = 0;
};

} // namespace orvelworks::airwindows
