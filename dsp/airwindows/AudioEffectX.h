#pragma once

#include "dsp/airwindows/Random.h"

#include <cstdint>

namespace orvelworks::airwindows
{

/** The little the ports need of the classic effect SDK's base: sample rate, parameter count,
    program name. */
class AudioEffect
{
public:
    explicit AudioEffect (int numParameters) noexcept : numParams (numParameters) {}
    virtual ~AudioEffect() = default;

    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getNumParameters() const noexcept { return numParams; }

protected:
    float sampleRate = 44100.0f;
    int numParams;
};

class AudioEffectX : public AudioEffect
{
public:
    using AudioEffect::AudioEffect;

    virtual void processReplacing (float** in, float** out, int n) = 0;
    virtual void processDoubleReplacing (double** in, double** out, int n) = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) = 0;
    virtual void getParameterName (int index, char* text) = 0;
    virtual void getParameterDisplay (int index, char* text) = 0;
    virtual void getParameterLabel (int index, char* text) = 0;
    virtual bool getEffectName (char* name) = 0;
    virtual int getPlugCategory() { return 1; }
    virtual bool getProductString (char* text);
    virtual bool getVendorString (char* text);
    virtual int getVendorVersion() { return 1000; }
    virtual void getProgramName (char* name);
    virtual void setProgramName (const char* name);

    /** A block the caller frees with std::free: the parameters as floats, in order. */
    virtual int getChunk (void** data, bool isPreset);
    virtual int setChunk (void* data, int byteSize, bool isPreset);

    /** 1 for an insert, a send and two-in-two-out; -1 for anything else. */
    virtual int canDo (const char* text);

    static constexpr int maxTextLength = 8;
    static constexpr int maxProgramNameLength = 24;

protected:
    /** At most eight characters and a terminator, as the SDK's text slots hold. */
    static void writeText (char* destination, const char* text) noexcept;

    /** Effect names have room for 32 characters. */
    static void writeName (char* destination, const char* text) noexcept;

    char programName[maxProgramNameLength + 1] = "Default";
};

/** The dither words of a port: they stand in for denormal input and decorrelate the float output. */
class FloatDither
{
public:
    /** Draws both words from the effect's generator, as the classic constructors did from the C
        library's. */
    explicit FloatDither (detail::Random& random) noexcept;

    /** Words drawn from a generator seeded with 0, for a port made outside a host. */
    FloatDither() noexcept;

    /** A tiny input becomes the channel's word scaled far below hearing. */
    double replaceTiny (int channel, double x) const noexcept;

    /** Advances the channel's word and adds noise at the float's own resolution. */
    float toFloat (int channel, double y) noexcept;

    /** Advances the word without dithering, for double output. */
    void advance (int channel) noexcept;

private:
    uint32_t words[2] {};
};

} // namespace orvelworks::airwindows
