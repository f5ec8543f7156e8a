#include "plugin/PluginProcessor.h"

#include "plugin/Parameters.h"
#include "plugin/Product.h"

#include <algorithm>
#include <cmath>

namespace
{
    // AAX refuses delay compensation beyond this many samples.
    constexpr int aaxLatencyCap = 16383;

    // The longest hall (Lingering at full SPACE) plus a margin, in seconds after the latency.
    constexpr double hallTailSeconds = 12.8 + 0.1;

    float load (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

    std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }
} // namespace

WRTXProcessor::WRTXProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, WRTXProduct::tag, WRTXParams::createLayout()),
      raw { rawValue (parameters, WRTXParams::haunt),  rawValue (parameters, WRTXParams::whisper),
            rawValue (parameters, WRTXParams::drift),  rawValue (parameters, WRTXParams::space),
            rawValue (parameters, WRTXParams::type),   rawValue (parameters, WRTXParams::live),
            rawValue (parameters, WRTXParams::mix),    rawValue (parameters, WRTXParams::input),
            rawValue (parameters, WRTXParams::output), rawValue (parameters, WRTXParams::bypass) }
{
    latencyCap = latencyCapFor (wrapperType);
    setLatencySamples (latencyFor (sampleRate.load(), latencyCap.load(), liveRequested()));
    parameters.addParameterListener (WRTXParams::live, this);
}

WRTXProcessor::~WRTXProcessor()
{
    parameters.removeParameterListener (WRTXParams::live, this);
}

const juce::String WRTXProcessor::getName() const
{
    return WRTXProduct::name;
}

juce::AudioProcessorEditor* WRTXProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

int WRTXProcessor::latencyFor (double rate, int cap, bool live) noexcept
{
    return live ? 0 : GhostEngine::latencyFor (rate, cap);
}

int WRTXProcessor::latencyCapFor (WrapperType wrapper) noexcept
{
    return wrapper == wrapperType_AAX ? aaxLatencyCap : 0;
}

double WRTXProcessor::getTailLengthSeconds() const
{
    const auto rate = sampleRate.load();
    return latencyFor (rate, latencyCap.load(), false) / rate + hallTailSeconds;
}

bool WRTXProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

void WRTXProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    engine.latencyCap = std::max (0, latencyCap.load());

    const auto outputs = getTotalNumOutputChannels();
    engine.prepare (rate, maximumBlockSize, outputs < 2 ? 1 : outputs, readSettings());
    reportLatency();
}

void WRTXProcessor::releaseResources()
{
    engine.reset();
}

void WRTXProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Automation can switch "live" without the listener running first; the host must hear of it.
    reportLatency();

    // Bouncing offline, a changed swell is made within the block instead of in the background.
    engine.setOffline (isNonRealtime());

    engine.process (buffer, readSettings());
}

juce::AudioProcessorParameter* WRTXProcessor::getBypassParameter() const
{
    return parameters.getParameter (WRTXParams::bypass);
}

bool WRTXProcessor::liveRequested() const noexcept
{
    return load (raw.live) > 0.5f;
}

GhostSettings WRTXProcessor::readSettings() const noexcept
{
    GhostSettings s;
    s.haunt = load (raw.haunt);
    s.whisper = load (raw.whisper);
    s.drift = load (raw.drift);
    s.space = load (raw.space);
    s.type = std::clamp (static_cast<int> (std::lrint (load (raw.type))), 0, 3);
    s.live = liveRequested();
    s.mix = load (raw.mix);
    s.inputDb = load (raw.input);
    s.outputDb = load (raw.output);
    s.bypass = load (raw.bypass) > 0.5f;
    return s;
}

void WRTXProcessor::reportLatency() noexcept
{
    const auto latency = latencyFor (sampleRate.load(), latencyCap.load(), liveRequested());

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void WRTXProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == WRTXParams::live)
        reportLatency();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WRTXProcessor();
}
