// What the open editor costs the message thread: an idle editor (silence, the poll at 4 Hz), one
// following the sound (the poll at 30 Hz, the meters moving) and a full repaint at 2x. Each poll
// tick is timed together with painting what it asked to repaint, into an image at the editor's
// pixel scale: the work a host's window would do for it.

#include "editor/SparkEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
    /** Collects what the editor asks to repaint between two paints. The editor owns it. */
    struct DirtyArea : juce::CachedComponentImage
    {
        explicit DirtyArea (juce::Rectangle<int> whole) : everything (whole) {}
        juce::Rectangle<int> everything;
        juce::RectangleList<int> area;
        int requests = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (everything); }
        bool invalidate (const juce::Rectangle<int>& r) override
        {
            area.add (r);
            ++requests;
            return false;
        }
        void releaseResources() override {}
    };

    /** LIVE by default, so the sound reaches the meters without the swell's two seconds of
        latency; the swell (and with it the veil) needs LIVE off. */
    void prepare (WRTXProcessor& processor, bool live)
    {
        processor.getParameterTree().getParameter ("live")->setValueNotifyingHost (live ? 1.0f : 0.0f);
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    struct OpenEditor
    {
        explicit OpenEditor (float scale, bool live = true)
            : editor ((prepare (processor, live), processor)), pixels (juce::Image::RGB, juce::roundToInt (960.0f * scale), juce::roundToInt (600.0f * scale), true)
        {
            editor.setSize (juce::roundToInt (960.0f * scale), juce::roundToInt (600.0f * scale));
            editor.setVisible (true);
            editor.setCachedComponentImage (dirty = new DirtyArea (editor.getLocalBounds()));
            paintDirty (juce::RectangleList<int> (editor.getLocalBounds()));
        }

        /** Paints the areas as a window would: only those parts, at the pixel scale. */
        void paintDirty (const juce::RectangleList<int>& areas)
        {
            juce::Graphics g (pixels);
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (pixels.getWidth()) / static_cast<float> (editor.getWidth())));
            g.reduceClipRegion (areas);
            editor.paintEntireComponent (g, true);  // paints itself and its children; the collector is not in the way
            dirty->area.clear();
        }

        /** Blocks of a tone at `level` through the processor (untimed: the audio thread's work,
            not the editor's), so that the next poll has peaks to show. */
        void play (benchmark::State& state, float level, int blocks = 1)
        {
            state.PauseTiming();
            playBlocks (level, blocks);
            state.ResumeTiming();
        }

        void playBlocks (float level, int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (0, i, level * std::sin (0.05f * static_cast<float> (i)));
                block.copyFrom (1, 0, block, 0, 0, block.getNumSamples());
                processor.processBlock (block, midi);
            }
        }

        /** One poll, `stepMs` after the last, and the painting it caused; returns how many
            repaints it asked for. */
        int tick (double stepMs)
        {
            editor.pollAt (now += stepMs);
            const auto requests = dirty->requests;
            dirty->requests = 0;
            if (! dirty->area.isEmpty())
                paintDirty (dirty->area);
            return requests;
        }

        WRTXProcessor processor;
        SparkEditor editor;
        juce::AudioBuffer<float> block { 2, 512 };
        juce::MidiBuffer midi;
        DirtyArea* dirty = nullptr;
        juce::Image pixels;
        double now = 0.0;
    };

    /** The process's CPU time, to turn a loop into a plain figure. */
    double cpuSeconds()
    {
        return static_cast<double> (std::clock()) / CLOCKS_PER_SEC;
    }

    float scaleOf (const benchmark::State& state) { return static_cast<float> (state.range (0)) / 100.0f; }

    // Silence until the poll has gone idle and the meters have fallen: the editor as it sits in
    // a session between takes. Figures per second at the idle poll rate.
    void idleEditor (benchmark::State& state)
    {
        OpenEditor open (scaleOf (state));
        const auto idleStep = PollTick::intervalFor (true, true, scaleOf (state), 1.0f);
        const auto* meter = open.editor.control<spark::LedMeter> ("Output meter");
        if (meter == nullptr)
        {
            state.SkipWithError ("the editor has no output meter");
            return;
        }
        for (int i = 0; i < 300 && ! (open.editor.poll().isIdle() && meter->shownLevel() <= -100.0f); ++i)
            open.tick (idleStep);
        if (! open.editor.poll().isIdle())
            state.SkipWithError ("the editor never went idle");

        double requests = 0.0;
        const auto start = cpuSeconds();
        for (auto _ : state)
            requests += open.tick (idleStep);
        const auto perTick = (cpuSeconds() - start) / static_cast<double> (state.iterations());

        const auto ticksPerSecond = 1000.0 / idleStep;
        state.counters["paints_per_s"] = requests / static_cast<double> (state.iterations()) * ticksPerSecond;
        state.counters["core_percent"] = 100.0 * perTick * ticksPerSecond;
    }

    // A voice going through: every tick brings new peaks, so the meters and knobs' neighbours
    // repaint. Figures per second at the playing poll rate.
    void playingEditor (benchmark::State& state)
    {
        OpenEditor open (scaleOf (state));
        // The poll's rate at this size on a display of scale 1.
        const auto step = PollTick::intervalFor (true, false, scaleOf (state), 1.0f);
        juce::Random random (3);
        double requests = 0.0, audio = 0.0;
        const auto start = cpuSeconds();
        for (auto _ : state)
        {
            const auto before = cpuSeconds();
            open.play (state, 0.02f + 0.6f * random.nextFloat());
            audio += cpuSeconds() - before;
            requests += open.tick (step);
        }
        const auto perTick = (cpuSeconds() - start - audio) / static_cast<double> (state.iterations());
        const auto ticksPerSecond = 1000.0 / step;
        state.counters["paints_per_s"] = requests / static_cast<double> (state.iterations()) * ticksPerSecond;
        state.counters["core_percent"] = 100.0 * perTick * ticksPerSecond;
    }

    // The veil and the wordmark following a voice whose level rises and falls every second, the
    // poll at 30 Hz whatever the size (at 2x it would run at 15): the most the animation can
    // cost. Frames are made on first use, so the run starts after one pass through the levels.
    void animatingEditor (benchmark::State& state)
    {
        OpenEditor open (scaleOf (state), false);
        constexpr double step = 1000.0 / 30.0;
        constexpr int blocksPerTick = 3;  // 1600 samples of 48 kHz audio per 33 ms
        const auto levelAt = [] (int tick) { return 0.005f + 0.35f * 0.5f * (1.0f + std::sin (static_cast<float> (tick) * 0.21f)); };
        // Two seconds for the latency, then a pass through the levels to make the frames.
        int tick = 0;
        for (; tick < 120; ++tick)
        {
            open.playBlocks (levelAt (tick), blocksPerTick);
            open.tick (step);
        }

        double requests = 0.0, audio = 0.0, frameChanges = 0.0;
        auto last = open.editor.poll().frames();
        const auto start = cpuSeconds();
        for (auto _ : state)
        {
            const auto before = cpuSeconds();
            open.play (state, levelAt (tick++), blocksPerTick);
            audio += cpuSeconds() - before;
            requests += open.tick (step);
            const auto frames = open.editor.poll().frames();
            frameChanges += (frames.veil != last.veil || frames.veilGlow != last.veilGlow ? 1.0 : 0.0) + (frames.logoGlow != last.logoGlow ? 1.0 : 0.0);
            last = frames;
        }
        const auto perTick = (cpuSeconds() - start - audio) / static_cast<double> (state.iterations());
        const auto ticksPerSecond = 1000.0 / step;
        state.counters["view_changes_per_s"] = frameChanges / static_cast<double> (state.iterations()) * ticksPerSecond;
        state.counters["paints_per_s"] = requests / static_cast<double> (state.iterations()) * ticksPerSecond;
        state.counters["core_percent"] = 100.0 * perTick * ticksPerSecond;
    }

    // The whole window painted again (opening it, or the host asking for everything).
    void fullRepaint (benchmark::State& state)
    {
        OpenEditor open (scaleOf (state));
        const auto start = cpuSeconds();
        for (auto _ : state)
            open.paintDirty (juce::RectangleList<int> (open.editor.getLocalBounds()));
        state.counters["ms_per_paint"] = 1000.0 * (cpuSeconds() - start) / static_cast<double> (state.iterations());
    }
} // namespace

BENCHMARK (idleEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (playingEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (animatingEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
