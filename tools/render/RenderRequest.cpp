/*
 * Parses a single render's arguments into a RenderRequest and gives its usage line. parse walks
 * the arguments once, taking the next argument as the value of --set, --block, --bits and the
 * preset options, and collects as a file every other argument that does not start with "--". Paths
 * are resolved against the process's working directory at parse time. The first mistake, or a file
 * count other than two, returns nothing with one sentence in error.
 */
#include "tools/render/RenderRequest.h"

const char* RenderRequest::usage()
{
    return "usage: wraithtone-render IN.wav OUT.wav [--preset NAME|INDEX] [--preset-file FILE] [--set ID=VALUE ...]"
           " [--block N] [--bits 16|24|32f] [--live] [--save-preset FILE]";
}

std::optional<RenderRequest> RenderRequest::parse (const juce::StringArray& arguments, juce::String& error)
{
    RenderRequest request;
    juce::StringArray files;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // This only says another argument follows; that argument may itself look like an option.
        const auto hasValue = i + 1 < arguments.size();

        if (argument == "--set")
        {
            // The value must contain '='; ID and value are split at the first '=' and each
            // trimmed, so "mix=0.5=x" gives ("mix", "0.5=x").
            if (! hasValue || ! arguments[i + 1].containsChar ('='))
            {
                error = "--set needs a setting in the form ID=VALUE, for example --set haunt=0.8.";
                return std::nullopt;
            }

            const auto& setting = arguments[++i];
            request.settings.emplace_back (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (argument == "--block")
        {
            const auto text = hasValue ? arguments[++i].trim() : juce::String();
            // The digit-only test below refuses signs and points, so "-1" and "2.5" fail, as do
            // "0" and "16385" by range.
            const auto size = text.getLargeIntValue();

            if (! text.containsOnly ("0123456789") || text.isEmpty() || size < 1 || size > largestBlockSize)
            {
                error = "--block needs a whole number of samples from 1 to " + juce::String (largestBlockSize) + ".";
                return std::nullopt;
            }

            request.blockSize = static_cast<int> (size);
        }
        else if (argument == "--bits")
        {
            const auto text = hasValue ? arguments[++i].trim() : juce::String();
            if (text == "16")
                request.sampleFormat = SampleFormat::fixed16;
            else if (text == "24")
                request.sampleFormat = SampleFormat::fixed24;
            else if (text == "32f")
                request.sampleFormat = SampleFormat::float32;
            else
            {
                error = "--bits takes 16, 24 or 32f (32-bit float).";
                return std::nullopt;
            }
        }
        else if (argument == "--preset" || argument == "--preset-file" || argument == "--save-preset")
        {
            // Both a missing next argument and an empty one are refused.
            if (! hasValue || arguments[i + 1].isEmpty())
            {
                error = argument + " needs a value.";
                return std::nullopt;
            }

            const auto& value = arguments[++i];
            const auto cwd = juce::File::getCurrentWorkingDirectory();
            if (argument == "--preset")
                request.factoryPreset = value;
            else if (argument == "--preset-file")
                request.presetFile = cwd.getChildFile (value);
            else
                request.savePreset = cwd.getChildFile (value);
        }
        else if (argument == "--live")
        {
            // Queued in order, so a later "--set live=0" still wins.
            request.settings.emplace_back ("live", "1");
        }
        else if (argument.startsWith ("--"))
        {
            error = "Unknown option " + argument + ".";
            return std::nullopt;
        }
        else
        {
            files.add (argument);
        }
    }

    if (files.size() != 2)
    {
        error = "Name exactly one input file and one output file.";
        return std::nullopt;
    }

    // A relative path resolves from the working directory at the moment parse runs.
    request.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    request.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return request;
}
