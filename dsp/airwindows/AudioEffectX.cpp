/*
 * Supplies the effect base's host-facing text, program name, chunk and capability calls, plus a
 * per-channel float dither seeded from a random source. Text copies have fixed limits and are
 * always terminated. A chunk is a plain array with one float per parameter. FloatDither keeps one
 * 32-bit word per channel: advance steps it with a xorshift, and toFloat adds it to the sample,
 * scaled to the sample's exponent, before narrowing to float.
 */
#include "dsp/airwindows/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvelworks::airwindows
{

void AudioEffectX::writeText (char* destination, const char* text) noexcept
{
    // strncpy may leave no terminator, so the byte at maxTextLength is set, and destination needs
    // maxTextLength + 1 bytes.
    std::strncpy (destination, text, maxTextLength);
    destination[maxTextLength] = '\0';
}

void AudioEffectX::writeName (char* destination, const char* text) noexcept
{
    std::strncpy (destination, text, 32);
    destination[32] = '\0';
}

bool AudioEffectX::getProductString (char* text)
{
    char name[64] = {};
    getEffectName (name);
    const auto product = std::string ("airwindows ") + name;
    std::strcpy (text, product.c_str());
    return true;
}

bool AudioEffectX::getVendorString (char* text)
{
    std::strcpy (text, "airwindows");
    return true;
}

void AudioEffectX::getProgramName (char* name)
{
    std::strncpy (name, programName, maxProgramNameLength);
    name[maxProgramNameLength] = '\0';
}

void AudioEffectX::setProgramName (const char* name)
{
    std::strncpy (programName, name, maxProgramNameLength);
    programName[maxProgramNameLength] = '\0';
}

int AudioEffectX::getChunk (void** data, bool)
{
    const auto bytes = static_cast<size_t> (numParams) * sizeof (float);
    // The buffer is malloc'd and handed to the caller through `data`. The return value is its size
    // in bytes.
    auto* values = static_cast<float*> (std::malloc (bytes));
    for (int i = 0; i < numParams; ++i)
        values[i] = getParameter (i);
    *data = values;
    return static_cast<int> (bytes);
}

int AudioEffectX::setChunk (void* data, int, bool)
{
    const auto* values = static_cast<const float*> (data);
    // Reads numParams floats and clamps each into [0, 1] before setting it.
    for (int i = 0; i < numParams; ++i)
        setParameter (i, std::clamp (values[i], 0.0f, 1.0f));
    return 0;
}

int AudioEffectX::canDo (const char* text)
{
    for (const auto* supported : { "plugAsChannelInsert", "plugAsSend", "x2in2out" })
        if (std::strcmp (text, supported) == 0)
            return 1;
    return -1;
}

FloatDither::FloatDither (detail::Random& random) noexcept
{
    for (auto& word : words)
        do
            word = 0u - static_cast<uint32_t> (random.next());
        while (word < 16386u);
}

FloatDither::FloatDither() noexcept
{
    detail::Random unseeded (0);
    *this = FloatDither (unseeded);
}

double FloatDither::replaceTiny (int channel, double x) const noexcept
{
    return std::abs (x) < 1.18e-23 ? static_cast<double> (words[channel]) * 1.18e-17 : x;
}

void FloatDither::advance (int channel) noexcept
{
    auto& w = words[channel];
    w ^= w << 13;
    w ^= w >> 17;
    w ^= w << 5;
}

float FloatDither::toFloat (int channel, double y) noexcept
{
    advance (channel);
    int exponent = 0;
    std::frexp (static_cast<float> (y), &exponent);
    // The offset is zero when the word equals 2147483647. Otherwise it scales with 2^(exponent +
    // 62), so it follows the size of y.
    y += (static_cast<double> (words[channel]) - 2147483647.0) * 5.5e-36 * std::ldexp (1.0, exponent + 62);
    return static_cast<float> (y);
}

} // namespace orvelworks::airwindows
