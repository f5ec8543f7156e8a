/*
 * Turns wraithtone-render's arguments into a RenderCommand and holds its usage and help texts.
 * parse reads the arguments once, left to right: for an option in valueOptions it splits
 * "--name=value" or takes the next argument as the value, and it notes which batch-only options
 * appeared. After the loop the mode goes by precedence: help or version, then show-settings or
 * list-presets, then batch or single render. Positional paths resolve against cwd, and only a
 * batch gets its lead-in and tail defaults.
 */
#include "tools/render/RenderCommand.h"

#include "parameters/ParameterTable.h"
#include "tools/common/CommandLineSettings.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // A plain decimal number (no hex, no infinities), or nothing.
    std::optional<double> decimal (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // The filter turns away "inf", "nan" and hex such as "0x1p3", which strtod would accept;
        // mixes such as "1-2" pass it and are caught by the end check below.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE"))
            return std::nullopt;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);
        // Every character must be consumed: "1.5x" cannot get here, "1-2" stops at '-' and fails,
        // and "1e999" overflows to infinity and fails isfinite.
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    std::optional<int> wholeNumber (const juce::String& text, int lowest, int highest)
    {
        const auto trimmed = text.trim();
        // Nine digits at most keep the value inside an int, since 999999999 is under 2^31; signs
        // are not digits, so "-1" and "+3" fail.
        if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;
        const auto value = trimmed.getIntValue();
        // Bounds are inclusive: with 1 and 16384, "512" gives 512 and "0" gives nothing.
        if (value < lowest || value > highest)
            return std::nullopt;
        return value;
    }

    // Whole seconds for messages: 60.0 reads "60".
    juce::String seconds (double value) { return juce::String (value, 0); }

    // The options that take a value, so that "--name=value" can be split and a missing value found.
    const juce::StringArray valueOptions { "--set", "--block", "--bits", "--preset", "--preset-file", "--save-preset",
                                           "--lead-in", "--tail", "--jobs", "-j", "--report", "--shard", "--root", "--show-settings" };
} // namespace

juce::String RenderCommand::usage()
{
    return "usage: wraithtone-render IN.wav OUT.wav [settings] [--lead-in auto|SECONDS] [--tail auto|whole|SECONDS]\n"
           "       wraithtone-render --batch INPUT OUT_DIR [settings] [-j N] [--report FILE] [--force] [--shard K/N]\n"
           "                        [--root DIR]\n"
           "       wraithtone-render --show-settings FILE | --list-presets | --help | --version";
}

juce::String RenderCommand::help()
{
    return usage() + "\n"
        "\n"
        "Renders voice files through Palewick Wraithtone Effect, the way a host bounces offline. The output\n"
        "keeps the input's rate and channels (mono or stereo) and is written as WAV; output sample i lines\n"
        "up with input sample i (the effect's latency is compensated), after the lead-in.\n"
        "\n"
        "Settings:\n"
        "  --preset NAME|NUMBER     a factory preset first (--list-presets names them)\n"
        "  --preset-file FILE       then a user preset (.wraithtonepreset)\n"
        "  --set ID=VALUE           then a parameter in its plain unit; later settings win. IDs: haunt,\n"
        "                           whisper, drift, space, mix (0 to 1), type (0 Ghost, 1 Banshee,\n"
        "                           2 Restless, 3 Lingering), live, bypass (0 or 1), input, output (-24 to 24 dB)\n"
        "  --live                   the same as --set live=1\n"
        "  --save-preset FILE       writes the settings rendered with as a user preset\n"
        "\n"
        "The output:\n"
        "  --lead-in auto|SECONDS   room before the input's first sample, so that the swell rises into the\n"
        "                           first phrase; auto: the swell's length at the settings. A cue point\n"
        "                           named \"voice\" marks where the input starts. Default: 0 (auto in a batch)\n"
        "  --tail auto|whole|SECONDS  after the input: auto ends once the output stays under -70 dBFS,\n"
        "                           whole once it stays under -90 dBFS for 0.5 s (at most the effect's\n"
        "                           tail), SECONDS after a fixed time; auto and SECONDS end with a 10 ms\n"
        "                           fade. Default: whole (auto in a batch)\n"
        "  --bits 16|24|32f         sample format; default 32-bit float for a float input, else 24-bit\n"
        "  --block N                the host block size, 1 to 16384 (default 512)\n"
        "\n"
        "A batch (--batch INPUT OUT_DIR):\n"
        "  INPUT is a folder, rendered with its subfolders into the same tree under OUT_DIR, or a text file\n"
        "  of paths, one per line (relative ones from the list's folder; # starts a comment). Every output\n"
        "  is named .wav. WAV (.wav, .wave, .bwf) and AIFF are read; any other file, and one that fails,\n"
        "  is reported with its reason and the batch goes on.\n"
        "  -j, --jobs N             files rendered at once (default: one per core)\n"
        "  --report FILE            one row per input, as CSV or JSON by the file's extension\n"
        "  --force                  render again outputs made from the same input with the same settings,\n"
        "                           which are otherwise skipped (so a stopped batch finishes the rest)\n"
        "  --shard K/N              only the K-th of N fixed shares of the inputs, for N machines\n"
        "  --root DIR               outputs mirror the inputs' paths from DIR (default: the folder, or the\n"
        "                           one the listed files share), so a list of pick-ups lands in the tree\n"
        "                           the whole batch made; an input outside DIR fails\n"
        "\n"
        "Other:\n"
        "  --show-settings FILE     prints what made a rendered file (the settings, the input's name and\n"
        "                           SHA-256)\n"
        "  --list-presets           prints the factory presets: number, category and name\n"
        "  -q, --quiet              only warnings and failures, as they happen (no progress, no summary;\n"
        "                           the exit status says the rest)\n"
        "  -h, --help               this text\n"
        "  --version                the program's version\n"
        "  --                       every argument after it is a file, also one that starts with a dash\n"
        "\n"
        "Progress goes to stderr: a bar on a terminal, otherwise one line per finished file. Exit status:\n"
        "0 when everything was rendered or skipped, 1 when a file failed (nothing is left of it), 2 for\n"
        "a malformed command line.\n";
}

std::optional<RenderCommand> RenderCommand::parse (const juce::StringArray& arguments, const juce::File& cwd, juce::String& error)
{
    // command starts from its member defaults; options aliases its options, so the loop writes
    // straight into what is returned.
    RenderCommand command;
    auto& options = command.options;
    juce::StringArray files;
    auto batch = false, showSettings = false, listPresets = false, help = false, version = false;
    // These flags record only presence, for the batch-only check and useBatchDefaults after the
    // loop.
    auto leadInGiven = false, tailGiven = false, reportGiven = false, jobsGiven = false, shardGiven = false, forceGiven = false, rootGiven = false;

    // The first mistake ends parsing: error gets one sentence and nothing is returned.
    const auto refuse = [&error] (const juce::String& sentence) -> std::optional<RenderCommand>
    {
        error = sentence;
        return std::nullopt;
    };

    auto optionsEnded = false;  // after "--" every argument is a file, also one starting with a dash
    for (int i = 0; i < arguments.size(); ++i)
    {
        auto name = arguments[i];
        juce::String value;
        auto hasValue = false;

        // The "--" itself is not kept; every later argument is, including another "--".
        if (optionsEnded || name == "--")
        {
            if (optionsEnded)
                files.add (name);
            optionsEnded = true;
            continue;
        }

        // Only known value options split at the first '=': "--set=haunt=0.8" gives "--set" and
        // "haunt=0.8", while an unknown "--foo=1" stays whole and is refused as unknown below.
        if (name.startsWith ("--") && name.containsChar ('=') && valueOptions.contains (name.upToFirstOccurrenceOf ("=", false, false)))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        else if (valueOptions.contains (name) && i + 1 < arguments.size())
        {
            value = arguments[++i];
            hasValue = true;
        }

        // Reached only when a value option is the last argument.
        if (valueOptions.contains (name) && ! hasValue)
        {
            if (name == "--set")
                return refuse ("--set needs a setting in the form ID=VALUE, for example --set haunt=0.8.");
            return refuse (name + " needs a value.");
        }

        if (name == "--set")
        {
            // IDs are not checked against the parameters here.
            const auto setting = CommandLineSettings::splitSetting (value);
            if (! setting.has_value())
                return refuse ("--set needs a setting in the form ID=VALUE, for example --set haunt=0.8.");
            // Settings keep command-line order, so of two settings for one ID the later wins.
            options.settings.push_back (*setting);
        }
        else if (name == "--live")
        {
            // --live is queued at its place in that order, so "--live --set live=0" ends with live
            // off.
            options.settings.emplace_back (WRTXParameterIds::live, "1");
        }
        else if (name == "--block")
        {
            const auto size = wholeNumber (value, 1, RenderOptions::largestBlockSize);
            if (! size.has_value())
                return refuse ("--block needs a whole number of samples from 1 to " + juce::String (RenderOptions::largestBlockSize) + ".");
            options.blockSize = *size;
        }
        else if (name == "--bits")
        {
            // Only these three texts are accepted; "32" alone is refused.
            const auto text = value.trim();
            if (text == "16")
                options.sampleFormat = RenderOptions::SampleFormat::fixed16;
            else if (text == "24")
                options.sampleFormat = RenderOptions::SampleFormat::fixed24;
            else if (text == "32f")
                options.sampleFormat = RenderOptions::SampleFormat::float32;
            else
                return refuse ("--bits takes 16, 24 or 32f (32-bit float).");
        }
        else if (name == "--preset" || name == "--preset-file" || name == "--save-preset")
        {
            // "--preset=" arrives here with hasValue set but an empty value.
            if (value.isEmpty())
                return refuse (name + " needs a value.");
            if (name == "--preset")
                options.factoryPreset = value;
            else if (name == "--preset-file")
                options.presetFile = cwd.getChildFile (value);
            else
                options.savePreset = cwd.getChildFile (value);
        }
        else if (name == "--lead-in")
        {
            leadInGiven = true;
            const auto number = decimal (value);
            // "auto" is tested before the number. Each --lead-in replaces the whole struct, so the
            // last one wins: "1.5" gives {false, 1.5}, and "61" is refused as over 60.
            if (value.trim() == "auto")
                options.leadIn = { true, 0.0 };
            else if (number.has_value() && *number >= 0.0 && *number <= RenderOptions::longestLeadIn)
                options.leadIn = { false, *number };
            else
                return refuse ("--lead-in takes auto or a number of seconds from 0 to " + seconds (RenderOptions::longestLeadIn) + ".");
        }
        else if (name == "--tail")
        {
            tailGiven = true;
            const auto number = decimal (value);
            using Rule = RenderOptions::Tail::Rule;
            // "0" is accepted as a fixed tail of zero seconds, distinct from auto and whole.
            if (value.trim() == "auto")
                options.tail = { Rule::automatic, 0.0 };
            else if (value.trim() == "whole")
                options.tail = { Rule::whole, 0.0 };
            else if (number.has_value() && *number >= 0.0 && *number <= RenderOptions::longestFixedTail)
                options.tail = { Rule::fixed, *number };
            else
                return refuse ("--tail takes auto, whole or a number of seconds from 0 to " + seconds (RenderOptions::longestFixedTail) + ".");
        }
        else if (name == "--jobs" || name == "-j")
        {
            jobsGiven = true;
            // jobs stays 0, one per core, unless given.
            const auto jobs = wholeNumber (value, 1, mostJobs);
            if (! jobs.has_value())
                return refuse (name + " needs a whole number of files at once from 1 to " + juce::String (mostJobs) + ".");
            command.jobs = *jobs;
        }
        else if (name == "--report")
        {
            reportGiven = true;
            command.report = cwd.getChildFile (value);
            // The extension, compared in lower case, chooses the format, so "out.CSV" is accepted.
            const auto extension = command.report.getFileExtension().toLowerCase();
            if (extension != ".csv" && extension != ".json")
                return refuse ("--report writes CSV or JSON: name the report .csv or .json.");
        }
        else if (name == "--root")
        {
            rootGiven = true;
            command.root = cwd.getChildFile (value);
        }
        else if (name == "--shard")
        {
            shardGiven = true;
            // Count comes from the text after the first '/', and index from the text before it,
            // bounded by count: "2/3" gives 2 of 3, while "4/3", "0/3", "3" and "2/3/4" all fail.
            const auto count = wholeNumber (value.fromFirstOccurrenceOf ("/", false, false), 1, 1000000);
            const auto index = count.has_value() ? wholeNumber (value.upToFirstOccurrenceOf ("/", false, false), 1, *count) : std::nullopt;
            if (! value.containsChar ('/') || ! index.has_value())
                return refuse ("--shard takes K/N, the K-th of N shares, with K from 1 to N (for example --shard 2/3).");
            command.shardIndex = *index;
            command.shardCount = *count;
        }
        else if (name == "--show-settings")
        {
            showSettings = true;
            // The file to show comes from this option's value, not from the positional files.
            command.input = cwd.getChildFile (value);
        }
        else if (name == "--batch")
            batch = true;
        else if (name == "--force")
            forceGiven = command.force = true;
        else if (name == "--quiet" || name == "-q")
            command.quiet = true;
        else if (name == "--list-presets")
            listPresets = true;
        else if (name == "--help" || name == "-h")
            help = true;
        else if (name == "--version")
            version = true;
        else if (name.startsWith ("-") && name != "-")
            return refuse ("Unknown option " + name + ".");
        else
            files.add (name);
    }

    // Help and version override everything else given, files and modes included, and skip the
    // later checks.
    if (help || version)
    {
        command.mode = help ? Mode::help : Mode::version;
        return command;
    }

    if (showSettings || listPresets)
    {
        if (showSettings && listPresets)
            return refuse ("--show-settings and --list-presets are separate commands; give one of them.");
        if (! files.isEmpty() || batch)
            return refuse (juce::String (showSettings ? "--show-settings" : "--list-presets") + " takes no other files or --batch.");
        command.mode = showSettings ? Mode::showSettings : Mode::listPresets;
        return command;
    }

    // Batch-only options are refused outside a batch, and the message names the first one present
    // in this fixed order.
    if (! batch && (reportGiven || jobsGiven || shardGiven || forceGiven || rootGiven))
        return refuse (juce::String (reportGiven ? "--report" : jobsGiven ? "--jobs" : shardGiven ? "--shard" : forceGiven ? "--force" : "--root")
                       + " belongs to a batch: add --batch INPUT OUT_DIR.");

    if (files.size() != 2)
        return refuse (batch ? "Name the input (a folder or a list of files) and the output folder after --batch."
                             : "Name exactly one input file and one output file.");

    command.mode = batch ? Mode::batch : Mode::renderFile;
    // getChildFile resolves a relative path from cwd and keeps an absolute one as it is.
    command.input = cwd.getChildFile (files[0]);
    command.output = cwd.getChildFile (files[1]);
    if (batch)
        options.useBatchDefaults (leadInGiven, tailGiven);
    return command;
}
