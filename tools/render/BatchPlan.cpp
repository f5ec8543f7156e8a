/*
 * Plans a render batch: inputs come from a folder walked recursively or from a list file, and each
 * is resolved to a real path. Each input gets a path relative to a root folder, and an output with
 * the same relative path and a .wav extension under the output folder. Per-item problems are
 * recorded on the item rather than failing the batch: an input outside the root, one refused by
 * InputFormats, or an output that would replace an input or another item's output. Errors in the
 * arguments themselves end make with a sentence in error. Items are sorted and output clashes
 * decided before sharding, so runs with different shard indexes agree on every item.
 */
#include "tools/render/BatchPlan.h"

#include "tools/render/InputFormats.h"
#include "tools/render/OutputFolder.h"
#include "tools/render/QuotedPath.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{
    fs::path pathOf (const juce::File& file) { return fs::path (file.getFullPathName().toStdString()); }
    juce::File fileOf (const fs::path& path) { return juce::File (juce::String::fromUTF8 (path.c_str())); }

    // The path with symbolic links and dots resolved as far as it exists.
    fs::path resolved (const fs::path& path)
    {
        std::error_code failed;
        auto real = fs::weakly_canonical (path, failed);
        // weakly_canonical resolves the part that exists; on an error the path is only normalised
        // lexically.
        return failed ? path.lexically_normal() : real;
    }

    bool isWithin (const fs::path& path, const fs::path& folder)
    {
        const auto relative = path.lexically_relative (folder);
        // lexically_relative gives an empty path when the two cannot be related, and "." for the
        // folder itself, which counts as within.
        return ! relative.empty() && *relative.begin() != "..";
    }

    fs::path commonFolder (const std::vector<fs::path>& paths)
    {
        if (paths.empty())
            return {};
        auto common = paths.front().parent_path();
        // Climbs from the first file's folder until every path lies within it, stopping at a
        // filesystem root: /a/b/x.wav and /a/c/y.wav give /a.
        for (const auto& path : paths)
            while (! isWithin (path, common) && common.has_relative_path())
                common = common.parent_path();
        return common;
    }

    void findFiles (const fs::path& root, const fs::path& outputFolder, std::vector<fs::path>& found)
    {
        std::error_code failed;
        fs::recursive_directory_iterator walk (root, fs::directory_options::skip_permission_denied, failed);
        // The first error in the walk ends it, keeping what was found so far.
        for (const fs::recursive_directory_iterator end; ! failed && walk != end; walk.increment (failed))
        {
            const auto& entry = *walk;
            const auto name = entry.path().filename().string();
            std::error_code notThere;
            const auto isFolder = entry.is_directory (notThere);

            // Hidden files and folders (an editor's, the renderer's own temporary ones) and the
            // output folder inside the input are not inputs.
            if (name.starts_with (".") || (isFolder && resolved (entry.path()) == outputFolder))
            {
                // Keeps the walk out of that folder's contents.
                if (isFolder)
                    walk.disable_recursion_pending();
                continue;
            }

            if (! isFolder && entry.is_regular_file (notThere))
                found.push_back (resolved (entry.path()));
        }
    }

    std::optional<std::vector<fs::path>> readList (const juce::File& list, juce::String& error)
    {
        juce::StringArray lines;
        // A list over 64 MiB is refused before it is loaded.
        if (list.getSize() > 64 * 1024 * 1024 || ! list.hasReadAccess())
        {
            error = "The list of inputs " + quoted (list) + " cannot be read.";
            return std::nullopt;
        }
        const auto text = list.loadFileAsString();
        if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8())))
        {
            error = "The list of inputs " + quoted (list) + " is not text.";
            return std::nullopt;
        }
        lines.addLines (text);

        std::vector<fs::path> paths;
        const auto base = pathOf (list.getParentDirectory());
        for (const auto& line : lines)
        {
            const auto entry = line.trim();
            // Blank lines and lines starting with # are skipped, and a relative entry is taken
            // from the list's own folder.
            if (entry.isEmpty() || entry.startsWithChar ('#'))
                continue;
            const fs::path path (entry.toStdString());
            paths.push_back (resolved (path.is_absolute() ? path : base / path));
        }
        return paths;
    }
} // namespace

int BatchPlan::shardOf (const juce::String& relativePath, int count) noexcept
{
    // FNV-1a over the UTF-8 bytes: the same on every machine and in every run.
    std::uint64_t hash = 14695981039346656037ull;
    for (auto* byte = relativePath.toRawUTF8(); *byte != 0; ++byte)
    {
        hash ^= static_cast<unsigned char> (*byte);
        hash *= 1099511628211ull;
    }
    // A count of zero or less counts as one, so every path falls in shard 0; otherwise the result
    // lies in 0 to count - 1.
    return static_cast<int> (hash % static_cast<std::uint64_t> (std::max (1, count)));
}

std::optional<BatchPlan> BatchPlan::make (const juce::File& input, const juce::File& outputFolder, int shardIndex, int shardCount,
                                          juce::String& error, const juce::File& givenRoot)
{
    // A default-constructed juce::File means no root was given.
    if (givenRoot != juce::File() && ! givenRoot.isDirectory())
    {
        error = "The root folder " + quoted (givenRoot) + " is not a folder.";
        return std::nullopt;
    }

    if (outputFolder.existsAsFile())
    {
        error = "The output folder " + quoted (outputFolder) + " is a file; name a folder for the outputs.";
        return std::nullopt;
    }

    const auto outputPath = resolved (pathOf (outputFolder));
    std::vector<fs::path> inputs;
    fs::path root;

    if (input.isDirectory())
    {
        root = resolved (pathOf (input));
        // Compared after resolving, so another spelling of the same folder is caught too.
        if (root == outputPath)
        {
            error = "The output folder must not be the input folder; the renderer never overwrites its inputs.";
            return std::nullopt;
        }
        findFiles (root, outputPath, inputs);
        if (inputs.empty())
        {
            error = "The folder " + quoted (input) + " holds no WAV or AIFF files.";
            return std::nullopt;
        }
    }
    else if (input.existsAsFile())
    {
        auto listed = readList (input, error);
        if (! listed.has_value())
            return std::nullopt;
        inputs = std::move (*listed);
        if (inputs.empty())
        {
            error = "The list " + quoted (input) + " names no files.";
            return std::nullopt;
        }
        // A list has no folder of its own, so its root is the deepest folder holding every entry.
        root = commonFolder (inputs);
    }
    else
    {
        error = "The input " + quoted (input) + " does not exist.";
        return std::nullopt;
    }

    if (! makeOutputFolder (outputFolder))
    {
        error = "The output folder " + quoted (outputFolder) + " cannot be made.";
        return std::nullopt;
    }

    // A given root replaces the one found, and may leave some inputs outside it.
    if (givenRoot != juce::File())
        root = resolved (pathOf (givenRoot));

    BatchPlan plan;
    const std::set<fs::path> inputSet (inputs.begin(), inputs.end());
    std::set<fs::path> seen;
    for (const auto& path : inputs)
    {
        // Paths are resolved, so two spellings of one file count as the same and only the first is
        // kept.
        if (! seen.insert (path).second)
            continue;  // listed twice

        Item item;
        item.input = fileOf (path);
        item.relativePath = juce::String::fromUTF8 (path.lexically_relative (root).generic_string().c_str());
        if (! isWithin (path, root))  // only where a root was given: the others all share theirs
        {
            item.relativePath = item.input.getFileName();
            item.problem = "The input file " + quoted (item.input) + " is not inside the root folder " + quoted (givenRoot) + ".";
        }
        else if (item.input.existsAsFile())
            item.problem = InputFormats::problemByName (item.input);
        // An input at sub/a.aif gets the output sub/a.wav under the output folder.
        if (item.problem.isEmpty())  // a file that is not read has no output
            item.output = fileOf (outputPath / fs::path (item.relativePath.toStdString()).replace_extension (".wav"));
        plan.items.push_back (item);
    }

    // Byte order, so the sort is the same on every machine.
    std::sort (plan.items.begin(), plan.items.end(), [] (const Item& a, const Item& b)
               { return std::strcmp (a.relativePath.toRawUTF8(), b.relativePath.toRawUTF8()) < 0; });

    // Decided over the whole batch before the shards are taken, so every shard agrees.
    std::map<fs::path, juce::String> outputs;
    for (auto& item : plan.items)
    {
        if (item.output == juce::File())
            continue;
        const auto output = pathOf (item.output);
        // Sorting first decides which item keeps a shared output: a.aif and a.wav both map to
        // a.wav, and a.aif keeps it because it sorts first.
        if (inputSet.count (output) > 0)
            item.problem = "Its output " + quoted (item.output) + " would replace an input of the batch; choose another output folder.";
        else if (const auto taken = outputs.find (output); taken != outputs.end())
            item.problem = "Its output " + quoted (item.output) + " is already the output of \"" + taken->second + "\".";
        else
            outputs.emplace (output, item.relativePath);
    }

    // Counts every item, those with problems included, before any are dropped.
    plan.totalBeforeShard = static_cast<int> (plan.items.size());
    // shardIndex counts from 1 and shardOf from 0; with a count of 1 or less every item stays.
    if (shardCount > 1)
        plan.items.erase (std::remove_if (plan.items.begin(), plan.items.end(),
                                          [&] (const Item& item) { return shardOf (item.relativePath, shardCount) != shardIndex - 1; }),
                          plan.items.end());
    return plan;
}
