#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A file read as the framework's WAV reader may safely be given it. That reader parses a file's
    iXML and axml chunks as XML, and the framework's parser never returns from a processing
    instruction inside an element (and reads past invalid UTF-8): one damaged BWF would hang a
    render, and a batch with it, for good. Such a chunk, or one too large to check, is presented
    as a JUNK chunk, which the reader skips; every other byte reads as it is. Files that are not
    WAV read unchanged. */
class GuardedWavStream : public juce::InputStream
{
public:
    explicit GuardedWavStream (const juce::File& file);

    bool openedOk() const noexcept { return in.openedOk(); }

    /** The names of the chunks hidden ("iXML", "axml"), in file order. */
    const juce::StringArray& hiddenChunks() const noexcept { return hidden; }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

private:
    void findUnsafeChunks();

    juce::FileInputStream in;
    std::vector<juce::int64> hiddenAt;  // where the ids of the hidden chunks start
    juce::StringArray hidden;
};
