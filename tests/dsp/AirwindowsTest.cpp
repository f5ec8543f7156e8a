/*
 * Tests the hosted effect ports, both through the factory and directly. create builds an effect by
 * name for a seed key, and the seed depends on the effect name and on both parts of the key.
 * Effects made alike must give identical output, and reset must replay the same sequence. Further
 * tests measure the shifter's pitch through single DFT bins, keep its output finite and within its
 * clip under extreme input and random settings, and check Tighten's width and crossing history.
 * The rest cover the ring modulator's dry path and formula, dither on silence, and the classic
 * name, display, chunk and capability queries.
 */
#include "dsp/airwindows/GlitchShifter.h"
#include "dsp/airwindows/Hosted.h"
#include "dsp/airwindows/Registry.h"
#include "dsp/airwindows/RingModulator.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace aw = orvelworks::airwindows;

namespace
{
    // Two seed keys that differ only in their second part; the tests rely on different keys giving
    // different dither for the same effect.
    const aw::SeedKey livePitch { "Wraithtone", "live.pitch" };
    const aw::SeedKey restlessRing { "Wraithtone", "restless.ring" };

    struct Stereo
    {
        std::vector<float> left, right;
        bool operator== (const Stereo&) const = default;
    };

    // The whole signal is run in blocks of at most block samples, with the last block shorter.
    // Input pointers are const_cast because process takes float**.
    Stereo process (aw::Effect& effect, const Stereo& input, int block = 512)
    {
        Stereo out { std::vector<float> (input.left.size()), std::vector<float> (input.right.size()) };
        for (size_t start = 0; start < input.left.size(); start += static_cast<size_t> (block))
        {
            // For example, 4096 samples at 512 make eight full blocks, and 3000 make five blocks
            // of 512 and one of 440.
            const auto n = static_cast<int> (std::min (static_cast<size_t> (block), input.left.size() - start));
            float* in[] { const_cast<float*> (input.left.data() + start), const_cast<float*> (input.right.data() + start) };
            float* out_[] { out.left.data() + start, out.right.data() + start };
            effect.process (in, out_, n);
        }
        return out;
    }

    Stereo noise (size_t length, int seed)
    {
        // Seeded, so the same length and seed always give the same noise in [-0.5, 0.5) on both
        // channels.
        juce::Random random (seed);
        Stereo s { std::vector<float> (length), std::vector<float> (length) };
        for (size_t i = 0; i < length; ++i)
        {
            s.left[i] = random.nextFloat() - 0.5f;
            s.right[i] = random.nextFloat() - 0.5f;
        }
        return s;
    }

    Stereo sine (double hz, double rate, size_t length)
    {
        Stereo s { std::vector<float> (length), std::vector<float> (length) };
        for (size_t i = 0; i < length; ++i)
            s.left[i] = s.right[i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * hz * static_cast<double> (i) / rate));
        return s;
    }

    // The level of one frequency in a signal (a single DFT bin).
    double levelAt (const std::vector<float>& x, size_t from, double hz, double rate)
    {
        // Correlates the signal with a cosine and a sine from index from onward. Twice the
        // magnitude over the sample count gives the amplitude at hz, so the 0.5 sine measures
        // about 0.5 when the window holds a whole number of its cycles.
        double re = 0.0, im = 0.0;
        for (size_t i = from; i < x.size(); ++i)
        {
            const auto angle = 2.0 * M_PI * hz * static_cast<double> (i) / rate;
            re += static_cast<double> (x[i]) * std::cos (angle);
            im += static_cast<double> (x[i]) * std::sin (angle);
        }
        return 2.0 * std::hypot (re, im) / static_cast<double> (x.size() - from);
    }
} // namespace

TEST (HostedEffects, SeedsComeFromProductSlotAndName)
{
    // A fixed expected value pins the seed derivation, so any change to it shows up here.
    EXPECT_EQ (aw::seedFor ("GlitchShifter", livePitch), 0x07cce20a7f451d04ull);
    EXPECT_EQ (aw::seedFor ("GlitchShifter", livePitch), aw::seedFor ("GlitchShifter", livePitch));
    EXPECT_NE (aw::seedFor ("GlitchShifter", livePitch), aw::seedFor ("RingModulator", livePitch));
    EXPECT_NE (aw::seedFor ("x", { "ab", "c" }), aw::seedFor ("x", { "a", "bc" }));  // the separators count

    auto effect = aw::create ("GlitchShifter", livePitch);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->seed(), aw::seedFor ("GlitchShifter", livePitch));
    EXPECT_EQ (effect->name(), "GlitchShifter");
    // An unknown name gives null rather than an effect.
    EXPECT_EQ (aw::create ("NoSuchEffect", livePitch), nullptr);
    // Exactly the two ports are listed, in this order.
    EXPECT_EQ (aw::available(), (std::vector<std::string> { "GlitchShifter", "RingModulator" }));
}

TEST (HostedEffects, EffectsMadeAlikeSoundAlikeAndResetReplaysTheirSequence)
{
    const auto input = noise (4096, 2);

    for (const auto* name : { "GlitchShifter", "RingModulator" })
    {
        SCOPED_TRACE (name);
        auto first = aw::create (name, livePitch);
        auto second = aw::create (name, livePitch);
        auto elsewhere = aw::create (name, restlessRing);
        for (auto* effect : { first.get(), second.get(), elsewhere.get() })
        {
            // All three effects get the same rate and parameters, so only their seeds differ.
            effect->setSampleRate (48000.0);
            effect->setParameter (1, 0.8f);
            effect->setParameter (3, 0.9f);
        }

        const auto reference = process (*first, input);
        EXPECT_EQ (process (*second, input), reference);
        EXPECT_NE (process (*elsewhere, input), reference);  // another slot, other dither

        // Processing other noise moves the effect's state and random sequence on. After reset, the
        // parameter set earlier is still there, and the same input must reproduce the reference
        // exactly.
        process (*first, noise (3000, 9));
        first->reset();
        EXPECT_EQ (first->getParameter (1), 0.8f);
        EXPECT_EQ (process (*first, input), reference);
    }
}

TEST (HostedEffects, GlitchShifterNoteShiftsByAnOctave)
{
    // Note 1 and note 0 are the two ends, shown as 12 and -12 in the display test below, so a 400
    // Hz input should come out at 800 or 200 Hz.
    const std::pair<float, double> cases[] { { 1.0f, 800.0 }, { 0.0f, 200.0 } };
    for (const auto& [note, hz] : cases)
    {
        auto shifter = aw::create ("GlitchShifter", livePitch);
        shifter->setSampleRate (48000.0);
        shifter->setParameter (0, note);
        shifter->setParameter (4, 1.0f);  // all wet

        // A 400 Hz sine at 0.5 comes out at the shifted pitch, at nearly its level, and nothing stays behind.
        const auto out = process (*shifter, sine (400.0, 48000.0, 96000));
        // Measurement starts at sample 48000, one second in, so the start-up is left out. The
        // threshold 0.35 is 70% of the input's 0.5.
        EXPECT_GT (levelAt (out.left, 48000, hz, 48000.0), 0.35) << "note " << note;
        // The other two frequencies, including the input's own 400 Hz, must stay below 0.05.
        for (const auto other : { 200.0, 400.0, 800.0 })
        {
            if (other != hz)
            {
                EXPECT_LT (levelAt (out.left, 48000, other, 48000.0), 0.05) << "note " << note << " at " << other << " Hz";
            }
        }
    }
}

// Loud or absurd input with its settings moved every few samples: the shifter's integer ring and
// its extrapolation past full scale must stay in range (the undefined-behaviour sanitizer's tree
// checks the arithmetic itself), and what comes out stays finite and within its +-4 clip (and dither).
TEST (HostedEffects, GlitchShifterStaysInRangeWhateverItIsFedAndHowEverItIsTurned)
{
    // The noise's range of ±0.5 is scaled by 1, by 60 and by 1e12.
    for (const auto level : { 1.0f, 60.0f, 1.0e12f })
    {
        auto shifter = aw::create ("GlitchShifter", livePitch);
        shifter->setSampleRate (48000.0);
        // Seed 17 drives the settings, apart from the noise's seed 8, so each run moves the
        // parameters the same way.
        juce::Random random (17);
        auto input = noise (48000, 8);
        for (auto* channel : { &input.left, &input.right })
            for (auto& x : *channel)
                x *= level;

        // Every 64 samples all five parameters get new random values, over 750 blocks of 48000
        // samples in all.
        for (size_t start = 0; start < input.left.size(); start += 64)
        {
            for (int parameter = 0; parameter < 5; ++parameter)
                shifter->setParameter (parameter, random.nextFloat());
            float* in[] { input.left.data() + start, input.right.data() + start };
            float out[2][64];
            float* outs[] { out[0], out[1] };
            shifter->process (in, outs, 64);
            for (const auto& channel : out)
                for (const auto y : channel)
                    ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 4.001f) << "level " << level << ": " << y;
        }
    }
}

TEST (HostedEffects, TightenNarrowsTheWidthAndEmptiesTheCrossingHistory)
{
    // Tighten 0 gives the widest window, 65536, and Tighten 1 the narrowest, 6.
    EXPECT_EQ (aw::GlitchShifter::widthFor (0.0f), 65536);
    EXPECT_EQ (aw::GlitchShifter::widthFor (1.0f), 6);

    // Built through Hosted rather than create, so object() exposes the shifter's width and
    // crossing counts.
    aw::Hosted<aw::GlitchShifter> shifter (1);
    process (shifter, sine (300.0, 48000.0, 2000));
    // A 300 Hz sine crosses zero regularly, so channel 0's history fills.
    EXPECT_GT (shifter.object().crossingsStored (0), 0);

    shifter.setParameter (2, 1.0f);
    // Processing one silent sample after raising Tighten is enough for the width to become 6 and
    // for both channels' histories to be emptied.
    process (shifter, Stereo { { 0.0f }, { 0.0f } }, 1);
    EXPECT_EQ (shifter.object().width(), 6);
    EXPECT_EQ (shifter.object().crossingsStored (0), 0);
    EXPECT_EQ (shifter.object().crossingsStored (1), 0);
}

TEST (HostedEffects, RingModulatorAtDryPassesTheInputButForDither)
{
    auto ring = aw::create ("RingModulator", restlessRing);
    ring->setSampleRate (48000.0);
    const auto input = noise (2048, 4);
    const auto out = process (*ring, input);
    // The tolerance is a millionth of the sample, but never less than 1e-9: for 0.4 it is 4e-7,
    // and for 0.0005 it is 1e-9.
    for (size_t i = 0; i < input.left.size(); ++i)
        ASSERT_NEAR (out.left[i], input.left[i], 1.0e-6f * std::max (std::abs (input.left[i]), 1.0e-3f)) << i;

    // Soar 1 leaves no threshold: the product of magnitudes' geometric mean, with the sign of the product.
    EXPECT_DOUBLE_EQ (aw::RingModulator::ringValue (0.25, 0.64, 0.0, 0.0), 0.4);
    // With 0.25 and 0.64, sqrt(0.25 × 0.64) = sqrt(0.16) = 0.4, and one negative input flips the
    // sign.
    EXPECT_DOUBLE_EQ (aw::RingModulator::ringValue (-0.25, 0.64, 0.0, 0.0), -0.4);
    // A zero input gives exactly zero, whatever the last two arguments are.
    EXPECT_EQ (aw::RingModulator::ringValue (0.0, 0.64, 0.3, 0.09), 0.0);
}

TEST (HostedEffects, SilenceInGivesInaudibleButNonZeroOutput)
{
    for (const auto* name : { "GlitchShifter", "RingModulator" })
    {
        auto effect = aw::create (name, livePitch);
        effect->setSampleRate (48000.0);
        const auto out = process (*effect, Stereo { std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) });
        // loudest is the largest magnitude on the left channel.
        const auto loudest = std::abs (*std::max_element (out.left.begin(), out.left.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        // The output is above zero yet below 1e-6, so dither is present on silence while staying
        // under -120 dBFS.
        EXPECT_GT (loudest, 0.0f) << name;
        EXPECT_LT (loudest, 1.0e-6f) << name;
    }
}

TEST (HostedEffects, PortsAnswerTheClassicQueries)
{
    aw::GlitchShifter shifter;
    char text[32] = {};

    struct Case { int index; float value; const char* name; const char* display; };
    // Each case holds a parameter index, the value set, the expected name and the display text;
    // Note shows semitones and the rest show two decimals.
    const Case cases[] { { 0, 1.0f, "Note", "12" }, { 0, 0.0f, "Note", "-12" }, { 1, 0.5f, "Trim", "0.00" },
                         { 2, 0.25f, "Tighten", "0.25" }, { 3, 0.0f, "Feedbck", "0.00" }, { 4, 0.5f, "Dry/Wet", "0.50" } };
    for (const auto& c : cases)
    {
        shifter.setParameter (c.index, c.value);
        shifter.getParameterName (c.index, text);
        EXPECT_STREQ (text, c.name);
        shifter.getParameterDisplay (c.index, text);
        EXPECT_STREQ (text, c.display);
    }

    void* chunk = nullptr;
    // The shifter's chunk is 20 bytes, one float for each of its five parameters.
    EXPECT_EQ (shifter.getChunk (&chunk, false), 20);
    // Out-of-range values go into the Tighten and Feedbck slots, and they read back as 1 and 0, so
    // setChunk clamps them to the 0 to 1 range.
    static_cast<float*> (chunk)[2] = 7.0f;
    static_cast<float*> (chunk)[3] = -1.0f;
    shifter.setChunk (chunk, 20, false);
    // The test frees the chunk with std::free, which makes the caller the owner of the memory
    // getChunk hands out.
    std::free (chunk);
    EXPECT_EQ (shifter.getParameter (2), 1.0f);
    EXPECT_EQ (shifter.getParameter (3), 0.0f);

    aw::RingModulator ring;
    // The ring modulator's chunk is 16 bytes, four floats.
    EXPECT_EQ (ring.getChunk (&chunk, false), 16);
    std::free (chunk);
    // canDo answers 1 for a supported capability and -1 for one it refuses.
    EXPECT_EQ (ring.canDo ("x2in2out"), 1);
    EXPECT_EQ (ring.canDo ("sendVstEvents"), -1);
    EXPECT_TRUE (ring.getProductString (text));
    EXPECT_STREQ (text, "airwindows RingModulator");
}
