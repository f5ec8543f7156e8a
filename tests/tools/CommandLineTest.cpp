// What every command-line tool answers when asked how it is used, and the renderer's lists.

#include "tests/tools/RenderFixture.h"

using namespace wrtx::testing;

TEST (CommandLine, EveryToolAnswersHelpAndVersionAndRefusesAWrongOption)
{
    // WRTX_TOOL_BINARIES is a single string of paths separated by "|". The count of 7 catches a
    // list that splits wrong or loses a tool, which would otherwise let the loop pass with nothing
    // checked.
    const auto tools = juce::StringArray::fromTokens (WRTX_TOOL_BINARIES, "|", "");
    ASSERT_EQ (tools.size(), 7);

    for (const auto& tool : tools)
    {
        const auto name = juce::File (tool).getFileName();
        // Each failure is tagged with the tool's file name.
        SCOPED_TRACE (name);

        for (const auto* asking : { "--help", "-h" })
        {
            ProgramRun help ({ tool, asking });
            help.finish();
            EXPECT_EQ (help.exitCode, 0);
            EXPECT_TRUE (help.stdOut.startsWith ("usage: " + name + " ")) << help.stdOut;
            // After trimming there must be more than two lines: the usage line plus a description.
            EXPECT_GT (juce::StringArray::fromLines (help.stdOut.trim()).size(), 2);  // the usage and what it is for
            EXPECT_EQ (help.stdErr, "");
        }

        ProgramRun version ({ tool, "--version" });
        version.finish();
        EXPECT_EQ (version.exitCode, 0);
        EXPECT_EQ (version.stdOut, name + " (Palewick Wraithtone Effect) 1.0.0\n");

        // Taken for a file name, the option would make one (or measure for a quarter of a minute).
        ProgramRun wrong ({ tool, "--frobnicate", "x" });
        wrong.finish();
        // Status 2 marks a bad option, distinct from the status 1 expected for a missing input
        // file below.
        EXPECT_EQ (wrong.exitCode, 2);
        EXPECT_TRUE (wrong.stdErr.contains ("--frobnicate")) << wrong.stdErr;
        EXPECT_EQ (wrong.stdOut, "");
        // Checks that no file named after the option appeared in the working directory.
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("--frobnicate").exists());
    }
}

TEST (CommandLine, TheRendererSaysWhatABatchDoesByDefaultAndListsThePresets)
{
    const auto help = render ({ "--help" });
    EXPECT_TRUE (help.stdOut.contains ("Default: 0 (auto in a batch)")) << help.stdOut;
    EXPECT_TRUE (help.stdOut.contains ("Default: whole (auto in a batch)")) << help.stdOut;

    const auto presets = render ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (presets.stdOut.trimEnd());
    // Presets 0 to 13, one per line: the number right-aligned to two places, a category column
    // ("-" for Init), then the name.
    ASSERT_EQ (lines.size(), 14);
    EXPECT_EQ (lines[0], " 0  -         Init");
    EXPECT_EQ (lines[6], " 6  Swell     Hook Swell");
    EXPECT_EQ (lines[13], "13  Spoken    Dialogue Ghost");
}

TEST (CommandLine, AfterTwoDashesEveryArgumentIsAFile)
{
    // "--" ends option parsing, so "-take1.wav" is taken as a missing input (status 1, "does not
    // exist") rather than an unknown option with status 2.
    const auto run = render ({ "--", "-take1.wav", "out.wav" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.stdErr.contains ("-take1.wav\" does not exist.")) << run.stdErr;
}
