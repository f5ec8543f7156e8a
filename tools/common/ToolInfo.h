#pragma once

/** What every command-line tool of the product answers to -h, --help and --version: its usage
    and purpose on stdout, exit status 0. A tool that takes no options of its own refuses any
    other argument that starts with a dash (exit status 2), which would otherwise be taken for a
    file name. */
struct ToolInfo
{
    const char* name;   // the program's name, "wraithtone-..."
    const char* usage;  // the usage lines, without a trailing newline
    const char* about;  // what the tool is for, one paragraph
    bool takesOptions = false;

    /** Prints the help or the version when an argument asks for one, or refuses an unknown
        option: returns the exit status then, or -1 when the tool should go on. */
    int answer (int argc, const char* const* argv) const;
};
