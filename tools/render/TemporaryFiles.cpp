#include "tools/render/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
    // A slot is claimed (busy), then its path written, then published (ready); the handler only
    // reads ready slots. Claiming and forgetting run on the workers, the handler on any thread.
    enum SlotState : int
    {
        freeSlot,
        busySlot,
        readySlot
    };

    struct Slot
    {
        std::atomic<int> state { freeSlot };
        char path[PATH_MAX] {};
    };

    std::array<Slot, TemporaryFiles::capacity> slots;

    void removeAllAndDie (int signalNumber)
    {
        for (auto& slot : slots)
            if (slot.state.load() == readySlot)
                ::unlink (slot.path);

        static constexpr char said[] = "wraithtone-render: interrupted; no partial file is left behind.\n";
        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, said, sizeof (said) - 1);

        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    bool remember (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        if (path.size() >= PATH_MAX)
            return false;

        for (auto& slot : slots)
        {
            auto expected = static_cast<int> (freeSlot);
            if (slot.state.compare_exchange_strong (expected, busySlot))
            {
                std::memcpy (slot.path, path.c_str(), path.size() + 1);
                slot.state.store (readySlot);
                return true;
            }
        }
        return false;
    }
} // namespace

void TemporaryFiles::removeOnInterruption()
{
    struct sigaction action {};
    action.sa_handler = removeAllAndDie;
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signalNumber, &action, nullptr);
}

juce::File TemporaryFiles::create (const juce::File& folder, const juce::String& stem)
{
    auto pattern = folder.getChildFile ("." + stem + ".XXXXXX.part").getFullPathName().toStdString();
    const auto descriptor = ::mkstemps (pattern.data(), 5);
    if (descriptor < 0)
        return {};
    ::close (descriptor);

    const juce::File file (juce::String::fromUTF8 (pattern.c_str()));
    if (! remember (file))
    {
        file.deleteFile();
        return {};
    }
    return file;
}

void TemporaryFiles::forget (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    for (auto& slot : slots)
        if (slot.state.load() == readySlot && path == slot.path)
        {
            slot.state.store (freeSlot);
            return;
        }
}

void TemporaryFiles::remove (const juce::File& file)
{
    file.deleteFile();
    forget (file);
}
