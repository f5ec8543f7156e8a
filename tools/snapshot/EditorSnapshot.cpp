#include "tools/snapshot/EditorSnapshot.h"

#include "editor/SparkEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    bool applyPreset (WRTXProcessor& processor, const juce::String& preset, juce::String& error)
    {
        if (preset.isEmpty())
            return true;
        if (preset.containsOnly ("0123456789"))
        {
            const auto index = preset.getIntValue();
            if (index < 0 || index >= processor.getNumPrograms())
            {
                error = "There is no preset " + preset + " (0 to " + juce::String (processor.getNumPrograms() - 1) + ").";
                return false;
            }
            processor.setCurrentProgram (index);
            return true;
        }
        for (int i = 0; i < processor.getNumPrograms(); ++i)
        {
            const auto name = processor.getProgramName (i);
            if (name.equalsIgnoreCase (preset) || name.fromLastOccurrenceOf (" / ", false, false).equalsIgnoreCase (preset))
            {
                processor.setCurrentProgram (i);
                return true;
            }
        }
        error = "There is no preset named \"" + preset + "\".";
        return false;
    }

    bool applyValues (WRTXProcessor& processor, const juce::StringPairArray& values, juce::String& error)
    {
        for (const auto& id : values.getAllKeys())
        {
            auto* parameter = processor.getParameterTree().getParameter (id);
            if (parameter == nullptr)
            {
                error = "There is no parameter \"" + id + "\".";
                return false;
            }
            const auto text = values[id].trim();
            const auto value = text.getFloatValue();
            if (text.isEmpty() || ! std::isfinite (value) || ! text.containsOnly ("0123456789.-+eE"))
            {
                error = "\"" + text + "\" is not a number for " + id + ".";
                return false;
            }
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        return true;
    }

    /** Runs the file through the processor so that the meters have something to show. */
    bool play (WRTXProcessor& processor, const juce::File& file, juce::String& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            error = "\"" + file.getFullPathName() + "\" could not be read as audio.";
            return false;
        }
        constexpr int block = 512;
        const auto channels = std::min (static_cast<int> (reader->numChannels), 2);
        processor.setPlayConfigDetails (channels, channels, reader->sampleRate, block);
        processor.prepareToPlay (reader->sampleRate, block);
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += block)
        {
            buffer.clear();
            reader->read (&buffer, 0, block, start, true, channels > 1);
            processor.processBlock (buffer, midi);
        }
        return true;
    }
}

namespace
{
    /** The tooltip of the named control as the tooltip window shows it, the mouse resting on the
        control's centre. */
    bool drawTooltip (juce::Graphics& g, SparkEditor& editor, const juce::String& name, juce::String& error)
    {
        juce::Component* control = nullptr;
        std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName().equalsIgnoreCase (name) && dynamic_cast<juce::TooltipClient*> (child) != nullptr)
                    control = child;
                find (*child);
            }
        };
        find (editor);
        auto* client = dynamic_cast<juce::TooltipClient*> (control);
        if (client == nullptr || client->getTooltip().isEmpty())
        {
            error = "There is no control named \"" + name + "\" with a tooltip.";
            return false;
        }
        const auto text = client->getTooltip();
        auto& look = editor.getLookAndFeel();
        const auto mouse = editor.getLocalPoint (control, control->getLocalBounds().getCentre());
        const auto bounds = look.getTooltipBounds (text, mouse, editor.getLocalBounds());
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (bounds.getPosition());
        g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
        look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        return true;
    }
}

bool EditorSnapshot::parse (const juce::StringArray& arguments, Request& request, juce::String& error)
{
    const auto refuse = [&error] (const char* why)
    {
        error = why;
        return false;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto next = [&] () -> juce::String { return i + 1 < arguments.size() ? arguments[++i] : juce::String(); };
        if (argument == "--scale")
        {
            const auto text = next();
            request.scale = text.getFloatValue();
            if (! text.containsOnly ("0123456789.") || request.scale < 0.25f || request.scale > 4.0f)
                return refuse ("--scale wants a number from 0.25 to 4.");
        }
        else if (argument == "--preset")
        {
            if ((request.preset = next()).isEmpty())
                return refuse ("--preset wants a name or a number.");
        }
        else if (argument == "--set")
        {
            const auto pair = next();
            if (! pair.contains ("="))
                return refuse ("--set wants ID=VALUE.");
            request.values.set (pair.upToFirstOccurrenceOf ("=", false, false).trim(), pair.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (argument == "--tooltip")
        {
            if ((request.tooltip = next()).isEmpty())
                return refuse ("--tooltip wants a control's name.");
        }
        else if (argument == "--audio")
        {
            const auto path = next();
            if (path.isEmpty())
                return refuse ("--audio wants a file.");
            request.audio = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else
        {
            error = "Unknown option " + argument + ".";
            return false;
        }
    }
    return true;
}

juce::Image EditorSnapshot::render (const Request& request, juce::String& error)
{
    WRTXProcessor processor;
    if (! applyPreset (processor, request.preset, error) || ! applyValues (processor, request.values, error))
        return {};
    if (request.audio != juce::File() && ! play (processor, request.audio, error))
        return {};

    SparkEditor editor (processor);
    const auto width = juce::roundToInt (SparkEditor::designWidth * request.scale);
    const auto height = juce::roundToInt (SparkEditor::designHeight * request.scale);
    editor.setSize (width, height);
    // One poll, as the editor makes right after it opens: the meters and the keys follow the sound.
    editor.timerCallback();

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    if (request.tooltip.isNotEmpty() && ! drawTooltip (g, editor, request.tooltip, error))
        return {};
    return image;
}
