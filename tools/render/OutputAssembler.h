#pragma once

#include "tools/render/ExactWavWriter.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Lays the processor's output into the file: the lead-in and the input's length always, then
    the tail by its rule.

    - whole: until the output has stayed under -90 dBFS for 0.5 s (kept), at most the effect's tail.
    - automatic: the tail is held back until the output has stayed under -70 dBFS for 0.5 s; the
      file then ends 10 ms into that quiet stretch, faded over those 10 ms, so the cut never clicks.
      At most the effect's tail, faded at its end.
    - fixed: a set time after the input, its last 10 ms faded (also into the input, for a tail
      shorter than that). */
class OutputAssembler
{
public:
    OutputAssembler (ExactWavWriter& writer, int channels, double sampleRate, juce::int64 bodyLength,
                     const RenderOptions::Tail& tail, juce::int64 longestTail, int largestCount);

    /** `count` samples of the output from `start`, lined up with the file. Returns false once the
        file is complete (or a write failed). */
    bool add (const juce::AudioBuffer<float>& buffer, int start, int count);

    /** Writes what was held back. False when a write failed. */
    bool finish();

    juce::int64 length() const noexcept { return written; }

    static constexpr float wholeThreshold = 3.1622776e-5f;     // -90 dBFS
    static constexpr float automaticThreshold = 3.1622776e-4f;  // -70 dBFS
    static constexpr double quietSeconds = 0.5;                 // how long the output must stay under it
    static constexpr double fadeSeconds = 0.01;

    /** The gain of the fade at `left` samples before the end (1 .. fade, the last sample 0). */
    static float fadeGain (juce::int64 left, int fadeLength) noexcept;

private:
    bool isQuiet (const juce::AudioBuffer<float>& buffer, int index, float threshold) const noexcept;
    bool write (const juce::AudioBuffer<float>& buffer, int start, int count);
    bool addWhole (const juce::AudioBuffer<float>& buffer, int start, int count);
    bool addFixed (const juce::AudioBuffer<float>& buffer, int start, int count);
    bool addAutomatic (const juce::AudioBuffer<float>& buffer, int start, int count);

    ExactWavWriter& writer;
    const int channels;
    const juce::int64 bodyLength;
    const RenderOptions::Tail tail;
    const juce::int64 longestTail;
    const juce::int64 quietLength;
    const int fadeLength;
    juce::int64 fixedEnd = 0;

    juce::int64 position = 0;   // samples taken so far
    juce::int64 written = 0;    // samples in the file
    juce::int64 quietRun = 0;   // trailing samples under the threshold
    bool complete = false, failed = false;

    juce::AudioBuffer<float> faded;  // a piece with the fade applied
    juce::AudioBuffer<float> held;   // the automatic rule's tail, until it is decided
    juce::int64 heldLength = 0, quietStart = 0;
};
