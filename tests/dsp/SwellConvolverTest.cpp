#include "dsp/SwellConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using wrtx::PartitionedResponse;
using wrtx::RealFft;
using wrtx::SwellConvolver;

namespace
{
    constexpr double rate = 48000.0;

    // A decaying, reversed-looking stereo response of `length` samples whose first `lead` are silent.
    juce::AudioBuffer<float> responseWithLead (int length, int lead, int seed)
    {
        juce::AudioBuffer<float> h (2, length);
        h.clear();
        juce::Random random (seed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = lead; i < length; ++i)
                h.setSample (ch, i, (random.nextFloat() - 0.5f) * static_cast<float> (i - lead + 1) / static_cast<float> (length));
        return h;
    }

    // The normalisation the convolution applies: 0.125 over the root of the larger channel's energy.
    float normalisation (const juce::AudioBuffer<float>& h)
    {
        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;
            for (int i = 0; i < h.getNumSamples(); ++i)
                sum += static_cast<double> (h.getSample (ch, i)) * static_cast<double> (h.getSample (ch, i));
            largest = std::max (largest, sum);
        }
        return static_cast<float> (0.125 / std::sqrt (largest));
    }

    std::vector<float> voiceOf (int length, int seed)
    {
        std::vector<float> x (static_cast<size_t> (length));
        juce::Random random (seed);
        for (auto& v : x)
            v = random.nextFloat() - 0.5f;
        return x;
    }

    // y[t] = sum over j of h[j] x[t - j], in double.
    std::vector<double> direct (const juce::AudioBuffer<float>& h, int channel, const std::vector<float>& x, float scale)
    {
        std::vector<double> y (x.size(), 0.0);
        for (int j = 0; j < h.getNumSamples(); ++j)
        {
            const auto c = static_cast<double> (h.getSample (channel, j)) * static_cast<double> (scale);
            if (c == 0.0)
                continue;
            for (size_t t = static_cast<size_t> (j); t < x.size(); ++t)
                y[t] += c * static_cast<double> (x[t - static_cast<size_t> (j)]);
        }
        return y;
    }

    struct Fixture
    {
        PartitionedResponse::Layout layout = PartitionedResponse::Layout::forRate (rate);
        RealFft small { 10 }, large { 13 };
        SwellConvolver convolver;

        explicit Fixture (int longest) { convolver.prepare (rate, layout, longest); }

        std::unique_ptr<PartitionedResponse> partitioned (const juce::AudioBuffer<float>& h)
        {
            return std::make_unique<PartitionedResponse> (h, layout, small, large);
        }

        // The voice through the convolver in calls of the given sizes, in turn.
        juce::AudioBuffer<float> run (const std::vector<float>& x, const std::vector<int>& calls)
        {
            juce::AudioBuffer<float> out (2, static_cast<int> (x.size()));
            size_t c = 0;
            for (int o = 0; o < out.getNumSamples();)
            {
                const auto n = std::min (calls[c++ % calls.size()], out.getNumSamples() - o);
                convolver.process (x.data() + o, out.getWritePointer (0, o), out.getWritePointer (1, o), n);
                o += n;
            }
            return out;
        }
    };
} // namespace

TEST (SwellConvolver, EqualsTheDirectConvolutionWithoutLatencyWhateverTheLeadAndTheCalls)
{
    // The large block at 48 kHz is 4096 and the small one 512: a lead beyond the first large block
    // leaves only the large level, one inside it the small level in block mode, none every call.
    // A start moves where the blocks fall after the reset (instances playing together), never
    // what is heard.
    struct Case
    {
        int length, lead;
        std::vector<int> calls;
        int start = 0;
    };
    const std::vector<Case> cases {
        { 14000, 9000, { 512 } },
        { 14000, 9000, { 1, 37, 500, 129 } },
        { 12000, 1500, { 512, 64 } },
        { 12000, 0, { 512 } },
        { 12000, 0, { 7, 300, 512, 33 } },
        { 3000, 0, { 100 } },  // shorter than one large block: the small level alone
        { 14000, 9000, { 64 }, 2531 },
        { 12000, 1500, { 37, 64 }, 511 },
        { 12000, 0, { 64, 512 }, 4095 },
        { 3000, 0, { 100 }, 967 },
    };

    for (const auto& c : cases)
    {
        Fixture f (c.length);
        const auto h = responseWithLead (c.length, c.lead, c.length + c.lead);
        f.convolver.install (f.partitioned (h), false);
        f.convolver.startAt (c.start);

        const auto x = voiceOf (18000, 3);
        const auto out = f.run (x, c.calls);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = direct (h, ch, x, normalisation (h));
            double peak = 0.0, error = 0.0;
            for (size_t t = 0; t < y.size(); ++t)
            {
                peak = std::max (peak, std::abs (y[t]));
                error = std::max (error, std::abs (y[t] - static_cast<double> (out.getSample (ch, static_cast<int> (t)))));
            }
            EXPECT_GT (peak, 0.01);
            EXPECT_LT (error, 2.0e-6 * peak) << "length " << c.length << " lead " << c.lead << " first call " << c.calls[0]
                                             << " start " << c.start << " channel " << ch;
        }
    }
}

TEST (SwellConvolver, ANewResponseFadesInOverFiftyMillisecondsWithTheVoiceHeardBeforeIt)
{
    const auto before = responseWithLead (12000, 6000, 1);
    const auto after = responseWithLead (12000, 200, 2);
    const auto x = voiceOf (24064, 4);  // whole calls of 256
    const auto switchAt = 10240, fade = 2400;

    Fixture f (12000);
    f.convolver.install (f.partitioned (before), false);
    juce::AudioBuffer<float> out (2, static_cast<int> (x.size()));
    for (int o = 0; o < out.getNumSamples(); o += 256)
    {
        if (o == switchAt)
        {
            ASSERT_TRUE (f.convolver.canFadeIn());
            EXPECT_EQ (f.convolver.install (f.partitioned (after), true), nullptr);
            EXPECT_FALSE (f.convolver.canFadeIn());
        }
        f.convolver.process (x.data() + o, out.getWritePointer (0, o), out.getWritePointer (1, o), 256);
    }

    // The old one is handed back once its fade is over, and the next can fade in.
    EXPECT_NE (f.convolver.takeFadedOut(), nullptr);
    EXPECT_TRUE (f.convolver.canFadeIn());

    const auto yOld = direct (before, 0, x, normalisation (before));
    const auto yNew = direct (after, 0, x, normalisation (after));
    for (int t = 0; t < out.getNumSamples(); t += 7)
    {
        const auto s = std::clamp (static_cast<double> (switchAt + fade - t - 1) / fade, 0.0, 1.0);
        const auto expected = t < switchAt ? yOld[static_cast<size_t> (t)] : yNew[static_cast<size_t> (t)] * (1.0 - s) + yOld[static_cast<size_t> (t)] * s;
        ASSERT_NEAR (static_cast<double> (out.getSample (0, t)), expected, 2.0e-5) << "sample " << t;
    }
}

TEST (SwellConvolver, AResetForgetsTheVoice)
{
    Fixture f (12000);
    f.convolver.install (f.partitioned (responseWithLead (12000, 0, 5)), false);
    const auto x = voiceOf (8000, 6);
    f.run (x, { 300 });
    f.convolver.reset();

    const std::vector<float> silence (12000, 0.0f);
    const auto out = f.run (silence, { 512 });
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}
