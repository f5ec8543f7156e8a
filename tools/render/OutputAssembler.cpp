/*
 * Writes a render's output to an ExactWavWriter piece by piece and stops the file where its tail
 * rule says. The body (lead-in plus input) passes straight through, and add routes each piece to
 * the rule's own method, which shares the position and the trailing quiet run. The fixed rule
 * fades pieces through faded. The automatic rule keeps its tail in held, and only finish writes
 * it, so finish must follow the last add.
 */
#include "tools/render/OutputAssembler.h"

#include <algorithm>
#include <cmath>

// quietLength and fadeLength are in samples. At 48000 Hz they are ceil(0.5 * 48000) = 24000 and
// round(0.01 * 48000) = 480. faded is sized to the largest piece, since addFixed copies a whole
// piece into it.
OutputAssembler::OutputAssembler (ExactWavWriter& w, int numChannels, double rate, juce::int64 body, const RenderOptions::Tail& rule,
                                  juce::int64 longest, int largestCount)
    : writer (w),
      channels (numChannels),
      bodyLength (body),
      tail (rule),
      longestTail (std::max<juce::int64> (1, longest)),
      quietLength (static_cast<juce::int64> (std::ceil (quietSeconds * rate))),
      fadeLength (std::max (1, static_cast<int> (std::lround (fadeSeconds * rate)))),
      faded (numChannels, std::max (1, largestCount))
{
    // With a 96000-sample body and a 2 s tail at 48000 Hz, fixedEnd = 96000 + 96000 = 192000.
    if (tail.rule == RenderOptions::Tail::Rule::fixed)
        fixedEnd = bodyLength + static_cast<juce::int64> (std::llround (tail.seconds * rate));
}

float OutputAssembler::fadeGain (juce::int64 left, int length) noexcept
{
    if (left > length)
        return 1.0f;
    // k runs 1 .. length as left falls from length to 1, so the gain goes from near 1 down to
    // exactly 0. With length 4, left 4 gives about 0.854, left 2 about 0.146 and left 1 gives 0.
    const auto k = static_cast<double> (length - left + 1);  // 1 .. length
    return static_cast<float> (0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * k / length)));
}

bool OutputAssembler::isQuiet (const juce::AudioBuffer<float>& buffer, int index, float threshold) const noexcept
{
    for (int ch = 0; ch < channels; ++ch)
        if (std::abs (buffer.getSample (ch, index)) >= threshold)
            return false;
    return true;
}

bool OutputAssembler::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (count <= 0)
        return true;
    if (! writer.write (buffer, start, count))
    {
        failed = true;
        return false;
    }
    written += count;
    return true;
}

bool OutputAssembler::add (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    // After completion or a failure every call returns false; otherwise an empty piece reports
    // that more is wanted.
    if (complete || failed || count <= 0)
        return ! complete && ! failed;

    switch (tail.rule)
    {
        case RenderOptions::Tail::Rule::whole:     return addWhole (buffer, start, count);
        case RenderOptions::Tail::Rule::fixed:     return addFixed (buffer, start, count);
        case RenderOptions::Tail::Rule::automatic: return addAutomatic (buffer, start, count);
    }
    return false;
}

bool OutputAssembler::addWhole (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    const auto bodyPart = static_cast<int> (std::clamp<juce::int64> (bodyLength - position, 0, count));
    auto tailPart = count - bodyPart;

    for (int i = 0; i < tailPart; ++i)
    {
        // tailSoFar starts at 0, so tailSoFar + 1 is the tail's length with this sample. The quiet
        // samples that end the run are written too.
        const auto tailSoFar = position + bodyPart + i - bodyLength;
        quietRun = isQuiet (buffer, start + bodyPart + i, wholeThreshold) ? quietRun + 1 : 0;
        if (quietRun >= quietLength || tailSoFar + 1 >= longestTail)
        {
            tailPart = i + 1;
            complete = true;
            break;
        }
    }

    position += bodyPart + tailPart;
    return write (buffer, start, bodyPart + tailPart) && ! complete;
}

bool OutputAssembler::addFixed (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    const auto take = static_cast<int> (std::clamp<juce::int64> (fixedEnd - position, 0, count));
    const auto fadeFrom = fixedEnd - fadeLength;

    // A piece wholly before the fade goes out as it is. A piece reaching the last fadeLength
    // samples goes through faded, where earlier samples keep gain 1 and the sample just before
    // fixedEnd gets 0.
    if (position + take <= fadeFrom)
    {
        if (! write (buffer, start, take))
            return false;
    }
    else
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < take; ++i)
                faded.setSample (ch, i, buffer.getSample (ch, start + i) * fadeGain (fixedEnd - (position + i), fadeLength));
        if (! write (faded, 0, take))
            return false;
    }

    position += take;
    complete = position >= fixedEnd;
    return ! complete;
}

bool OutputAssembler::addAutomatic (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    const auto bodyPart = static_cast<int> (std::clamp<juce::int64> (bodyLength - position, 0, count));
    if (! write (buffer, start, bodyPart))
        return false;
    position += bodyPart;

    const auto tailPart = count - bodyPart;
    if (tailPart <= 0)
        return true;

    if (held.getNumSamples() == 0)
        held.setSize (channels, static_cast<int> (longestTail));

    for (int i = 0; i < tailPart && ! complete; ++i)
    {
        const auto index = start + bodyPart + i;
        for (int ch = 0; ch < channels; ++ch)
            held.setSample (ch, static_cast<int> (heldLength), buffer.getSample (ch, index));

        if (isQuiet (buffer, index, automaticThreshold))
        {
            // quietStart marks where in held the current quiet run began.
            if (quietRun++ == 0)
                quietStart = heldLength;
        }
        else
        {
            quietRun = 0;
        }

        ++heldLength;
        ++position;
        complete = quietRun >= quietLength || heldLength >= longestTail;
    }

    return ! complete;
}

bool OutputAssembler::finish()
{
    if (failed)
        return false;
    if (tail.rule != RenderOptions::Tail::Rule::automatic || heldLength == 0)
        return true;

    // Ending in a quiet stretch: 10 ms into it, faded. At the effect's longest tail: there.
    const auto end = quietRun >= quietLength ? std::min (heldLength, quietStart + fadeLength) : heldLength;
    // With quietStart 1000 and fadeLength 480, end is 1480 and samples 1000 .. 1479 fall to 0.
    // std::max keeps the fade inside held when end is shorter than the fade.
    for (int ch = 0; ch < channels; ++ch)
        for (auto i = std::max<juce::int64> (0, end - fadeLength); i < end; ++i)
            held.setSample (ch, static_cast<int> (i), held.getSample (ch, static_cast<int> (i)) * fadeGain (end - i, fadeLength));

    const auto ok = write (held, 0, static_cast<int> (end));
    // Clearing heldLength makes a second finish write nothing more.
    heldLength = 0;
    return ok;
}
