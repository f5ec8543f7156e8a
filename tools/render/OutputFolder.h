#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

/** Makes a folder and the folders above it, as `mkdir -p` does, and says whether it is there. A
    folder that another worker of the batch, or another shard's process, makes at the same moment
    counts as made: the framework's createDirectory fails when it loses that race. */
inline bool makeOutputFolder (const juce::File& folder)
{
    std::error_code ignored;  // what counts is whether the folder is there afterwards
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), ignored);
    return folder.isDirectory();
}
