/*
 * Keeps a fixed table of temporary-file paths that a signal handler can delete when the process is
 * interrupted, and creates those files under random hidden names. create() claims a slot with
 * remember() before the file exists, opens the file exclusively, and releases the slot again on
 * any failure; forget() and remove() free the slot once the caller is done with the file. Slots
 * move from free to busy to ready through atomic operations, and removeAllAndDie() reads only
 * ready slots, so it never meets a half-copied path. removeOnInterruption() has to run before the
 * first create() for an interruption to clean anything up.
 */
#include "tools/render/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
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

    // The path is stored inline, so the handler reads it without allocating, and the state tells
    // whether those bytes are complete.
    struct Slot
    {
        std::atomic<int> state { freeSlot };
        char path[PATH_MAX] {};
    };

    // Static storage that never grows, so a signal arriving in the middle of create() never meets
    // a reallocation; when all 160 slots are taken, create() returns an empty File.
    std::array<Slot, TemporaryFiles::capacity> slots;

    // Handler for SIGINT, SIGTERM and SIGHUP: it unlinks each published path, writes one line to
    // stderr with write(), then hands the signal back to its default action.
    void removeAllAndDie (int signalNumber)
    {
        for (auto& slot : slots)
            if (slot.state.load() == readySlot)
                ::unlink (slot.path);

        static constexpr char said[] = "wraithtone-render: interrupted; no partial file is left behind.\n";
        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, said, sizeof (said) - 1);

        // Restoring SIG_DFL before raise() makes the process end with the signal's own status
        // instead of entering this handler a second time.
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    // Copies the file's full path into the first free slot; false when the path will not fit or
    // every slot is taken.
    bool remember (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        // A path of exactly PATH_MAX characters is refused as well, because the terminating zero
        // needs one more byte.
        if (path.size() >= PATH_MAX)
            return false;

        for (auto& slot : slots)
        {
            auto expected = static_cast<int> (freeSlot);
            // The compare-exchange makes the claim atomic, so two workers never take the same free
            // slot; the one that loses moves on to the next slot.
            if (slot.state.compare_exchange_strong (expected, busySlot))
            {
                // The copy, terminating zero included, happens while the slot is busy; only the
                // store that follows makes it visible to the handler.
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
    // The name is on the list before the file exists: a signal between the two finds nothing to
    // remove, never a file it does not know.
    thread_local std::mt19937_64 random { std::random_device {}() };
    // Up to 16 random names are tried, and only a name that is already taken (EEXIST) leads to
    // another attempt.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto name = "." + stem + "." + juce::String::toHexString (static_cast<juce::int64> (random())) + ".part";
        const auto file = folder.getChildFile (name);
        if (! remember (file))
            return {};

        // O_EXCL makes the call fail instead of opening a file that already exists, and mode 0600
        // leaves the new file readable by its owner only.
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (descriptor >= 0)
        {
            ::close (descriptor);
            return file;
        }

        // errno is captured before forget() runs any further code.
        const auto taken = errno == EEXIST;
        forget (file);
        if (! taken)
            return {};
    }
    return {};
}

// Frees the first ready slot that holds the same full path; a path that is not on the list is
// ignored.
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
    // Deleted first, forgotten after: a signal that arrives in between only unlinks a path that is
    // already gone.
    file.deleteFile();
    forget (file);
}
