/*
 * Builds, compares, reads back and fingerprints the text that records what made a rendered file.
 * describe lays out the settings, render options, sample format and the input's name and digest as
 * newline-separated "name: value" lines under software(). readFrom returns a WAV's INFO comment
 * only when it starts with that same first line. sameRender compares two texts with the input-name
 * line dropped, and digestOf gives the SHA-256 that describe records.
 */
#include "tools/render/Provenance.h"

#include "tools/render/GuardedWavStream.h"

#include "plugin/Parameters.h"
#include "product/Product.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <sodium.h>

#include <memory>

namespace
{
    // Four decimals at most, without trailing zeros: 0.3f reads "0.3", and 1.600002, which is
    // what 1.6 dB becomes through the parameter's normalised float, "1.6". Closer settings than
    // that are the same settings.
    juce::String number (double value)
    {
        // juce::String (double, 4) always writes four decimals, e.g. 1.600002 becomes "1.6000"
        // before the trimming below.
        auto text = juce::String (value, 4);
        // Trimming only when there is a point keeps "100" whole; "2.0000" trims to "2." and then
        // to "2".
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        // A tiny negative such as -0.00001 gives "-0.0000", which trims to "-0"; mapping it to "0"
        // keeps one setting from having two texts.
        return text == "-0" ? juce::String ("0") : text;
    }

    // describe writes this prefix and sameRender drops lines starting with it, so the two must
    // agree.
    const juce::String nameLabel = "input file: ";

    // 32 stands for the float format; other depths read e.g. "24-bit".
    juce::String bitsText (int bits) { return bits == 32 ? juce::String ("32-bit float") : juce::String (bits) + "-bit"; }
} // namespace

juce::String Provenance::software()
{
    // readFrom looks for this line plus a newline at the start of a comment, so a file made by
    // another version of the product reads as not ours.
    return juce::String (WRTXProduct::name) + " " + WRTXProduct::version;
}

juce::String Provenance::describe (const EffectSettings& settings, const RenderOptions& options, int bits, double leadInSeconds,
                                   const juce::String& inputName, const juce::String& inputDigest)
{
    juce::StringArray lines;
    lines.add (software());
    lines.add ("preset: " + (settings.presetName().isEmpty() ? juce::String ("none") : settings.presetName()));

    // Lines follow the order values() gives; comparison is by text, so a different order counts as
    // a different render.
    for (const auto& value : settings.values())
    {
        auto text = number (value.plain);
        // The type parameter is rounded to its choice index and followed by that choice's name in
        // brackets.
        if (value.id == WRTXParameterIds::type)
            text << " (" << wrtx::parameters::choiceName (juce::roundToInt (value.plain)) << ")";
        lines.add (value.id + ": " + text);
    }

    // An automatic lead-in also records the length it came to, e.g. "lead-in: auto (0.75 s)".
    lines.add ("lead-in: " + (options.leadIn.automatic ? "auto (" + number (leadInSeconds) + " s)" : number (leadInSeconds) + " s"));

    using Rule = RenderOptions::Tail::Rule;
    lines.add ("tail: " + (options.tail.rule == Rule::automatic ? juce::String ("auto")
                           : options.tail.rule == Rule::whole   ? juce::String ("whole")
                                                                : number (options.tail.seconds) + " s"));
    lines.add ("format: " + bitsText (bits));
    lines.add ("block: " + juce::String (options.blockSize));
    // One line whatever the name holds: a control character (a newline, say) shows as '?'.
    auto name = inputName;
    // Each code point 1 to 31 becomes '?', so "a\nb" reads "a?b" and the name stays on its one
    // line, where sameRender can find it.
    for (juce::juce_wchar c = 1; c < 32; ++c)
        name = name.replaceCharacter (c, '?');
    lines.add (nameLabel + name);
    lines.add ("input SHA-256: " + inputDigest);
    return lines.joinIntoString ("\n");
}

bool Provenance::sameRender (const juce::String& a, const juce::String& b)
{
    const auto withoutName = [] (const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines (text);
        // Walking backwards keeps removals from shifting entries not yet visited.
        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (nameLabel))
                lines.remove (i);
        return lines.joinIntoString ("\n");
    };
    return withoutName (a) == withoutName (b);
}

std::optional<juce::String> Provenance::readFrom (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    // createReaderFor is given ownership of the released stream; with the true argument it deletes
    // the stream also when opening fails.
    auto stream = std::make_unique<GuardedWavStream> (file);  // any file may be named, also one that is not ours
    if (! stream->openedOk())
        return std::nullopt;

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return std::nullopt;

    const auto comment = reader->metadataValues.getValue (juce::WavAudioFormat::riffInfoComment2, {});
    // Any comment without our first line, including an empty one, counts as someone else's.
    if (! comment.startsWith (software() + "\n"))
        return std::nullopt;
    return comment;
}

juce::String Provenance::digestOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    // libsodium needs sodium_init before hashing; an empty result stands for "could not read".
    if (! in.openedOk() || sodium_init() < 0)
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    // 64 KiB chunks, so a large file is never held in memory whole.
    std::vector<unsigned char> buffer (1 << 16);
    for (;;)
    {
        const auto got = in.read (buffer.data(), static_cast<int> (buffer.size()));
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, buffer.data(), static_cast<unsigned long long> (got));
    }
    // A stream error seen after the loop also gives empty, so a partly read file never gets a
    // digest.
    if (in.getStatus().failed())
        return {};

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    // Lower-case hex without separators: 64 characters for the 32-byte SHA-256.
    return juce::String::toHexString (digest, static_cast<int> (sizeof (digest)), 0);
}
