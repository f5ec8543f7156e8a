/*
 * Puts a finished file at its destination without leaving a half-written one. prepare checks the
 * output path, refuses what cannot take a file, and creates the scratch file the caller writes
 * into. commit either sets the scratch file's permissions and renames it over a regular target, or
 * copies it into a FIFO or character device and removes it. The done flag, also set on a
 * moved-from object, makes commit and discard act at most once and stops the destructor from
 * removing a file already placed.
 */
#include "tools/render/OutputTarget.h"

#include "tools/render/QuotedPath.h"
#include "tools/render/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The permissions a new file gets from this process: read once, before any thread runs, since
    // reading the mask means setting it.
    const mode_t newFileMode = []
    {
        // umask cannot be read without setting it, so the mask is set to 0 and put back at once. A
        // mask of 022 gives new files 0644.
        const auto mask = ::umask (0);
        ::umask (mask);
        return static_cast<mode_t> (0666 & ~mask);
    }();

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        if (a == b)
            return true;

        std::error_code error;
        // With an error_code, equivalent returns false on any error, such as a path that does not
        // exist.
        return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
    }

    juce::String kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "a folder";
        if (S_ISBLK (mode))
            return "a block device";
        if (S_ISSOCK (mode))
            return "a socket";
        return "neither a file nor a device";
    }

    bool copyInto (const juce::File& from, const juce::File& into)
    {
        const auto source = ::open (from.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return false;

        // No O_TRUNC and no O_CREAT: a device or FIFO is written to as it is.
        const auto sink = ::open (into.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        auto ok = sink >= 0;
        char buffer[65536];
        while (ok)
        {
            // An interrupted read is retried. 0 means the source is fully copied; a negative
            // result fails the copy.
            const auto got = ::read (source, buffer, sizeof (buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }
            // write may take only part of the buffer, so it loops until all got bytes are out. A
            // write of 0 bytes fails the copy.
            for (ssize_t put = 0; ok && put < got;)
            {
                const auto wrote = ::write (sink, buffer + put, static_cast<size_t> (got - put));
                if (wrote < 0 && errno == EINTR)
                    continue;
                ok = wrote > 0;
                put += wrote > 0 ? wrote : 0;
            }
        }

        ::close (source);
        if (sink >= 0)
            ok = (::close (sink) == 0) && ok;
        return ok;
    }
} // namespace

const OutputTarget::Format OutputTarget::wav { { ".wav", ".wave" }, "WAV audio" };

OutputTarget::OutputTarget (juce::File t, juce::File scratchFile, bool isStream, unsigned int targetMode)
    : target (std::move (t)), temporary (std::move (scratchFile)), stream (isStream), mode (targetMode)
{
}

OutputTarget::OutputTarget (OutputTarget&& other) noexcept
    : target (other.target), temporary (other.temporary), stream (other.stream), done (other.done), mode (other.mode)
{
    other.done = true;
}

OutputTarget::~OutputTarget()
{
    discard();
}

std::optional<OutputTarget> OutputTarget::prepare (const juce::File& output, const Format& format, const juce::File& input,
                                                   juce::String& error)
{
    const auto path = output.getFullPathName();
    struct stat status {};
    const auto exists = ::stat (path.toRawUTF8(), &status) == 0;

    // stat follows symbolic links, so a failed stat with a successful lstat means a link to
    // nothing. Any errno but ENOENT from lstat means the path cannot be reached at all.
    if (! exists)
    {
        struct stat link {};
        if (::lstat (path.toRawUTF8(), &link) == 0)
        {
            error = "The output " + quoted (output) + " is a symbolic link to nothing; name a file to write.";
            return std::nullopt;
        }
        if (errno != ENOENT)
        {
            error = "The output file " + quoted (output) + " cannot be written.";
            return std::nullopt;
        }
    }

    const auto isStream = exists && (S_ISCHR (status.st_mode) || S_ISFIFO (status.st_mode));
    if (exists && ! isStream && ! S_ISREG (status.st_mode))
    {
        error = "The output " + quoted (output) + " is " + kindOf (status.st_mode)
              + "; the renderer writes only to files, FIFOs and character devices such as /dev/null.";
        return std::nullopt;
    }

    // A missing output cannot be the input, so the comparison runs only for an existing one.
    if (input != juce::File() && exists && sameFile (input, output))
    {
        error = "The output file must not be the input file; the renderer never overwrites its input.";
        return std::nullopt;
    }

    if (isStream)
    {
        if (::access (path.toRawUTF8(), W_OK) != 0)
        {
            error = "The output " + quoted (output) + " cannot be written.";
            return std::nullopt;
        }
        // A device or FIFO has no folder for a scratch file beside it, so the system temp folder
        // holds it. The mode is unused for a stream.
        const auto scratch = TemporaryFiles::create (juce::File::getSpecialLocation (juce::File::tempDirectory), "wraithtone-render");
        if (scratch == juce::File())
        {
            error = "There is no room for a temporary file in " + quoted (juce::File::getSpecialLocation (juce::File::tempDirectory)) + ".";
            return std::nullopt;
        }
        return OutputTarget (output, scratch, true, 0);
    }

    const auto extension = output.getFileExtension().toLowerCase();
    // The extension is compared lower-cased and with its dot, so "Take.WAV" matches ".wav". The
    // sentence shows it as typed.
    if (! format.extensions.contains (extension))
    {
        error = "The output file " + quoted (output) + " is named " + (extension.isEmpty() ? juce::String ("without an extension")
                                                                                             : output.getFileExtension())
              + ", but the renderer writes " + format.name + " only: name it " + format.extensions.joinIntoString (" or ") + ".";
        return std::nullopt;
    }

    // Behind a symbolic link, the file it names is replaced and the link stays.
    auto target = output;
    if (exists)
    {
        std::error_code failed;
        // canonical resolves every link, so the rename in commit replaces the file the link names,
        // not the link. If it fails, the path stays as given.
        const auto real = std::filesystem::canonical (path.toStdString(), failed);
        if (! failed)
            target = juce::File (juce::String::fromUTF8 (real.c_str()));
    }

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        error = "The folder of the output file " + quoted (output) + " does not exist.";
        return std::nullopt;
    }

    // The scratch file sits in the target's own folder, so the rename in commit stays within one
    // file system.
    const auto scratch = TemporaryFiles::create (folder, target.getFileName());
    if (scratch == juce::File())
    {
        error = "The output file " + quoted (output) + " cannot be written.";
        return std::nullopt;
    }
    // An existing file keeps its permission bits, set-id and sticky bits included; a new one gets
    // the process's default.
    return OutputTarget (target, scratch, false, exists ? static_cast<unsigned int> (status.st_mode & 07777) : newFileMode);
}

juce::Result OutputTarget::commit()
{
    if (done)
        return juce::Result::fail ("The output file " + quoted (target) + " was already written.");

    auto ok = false;
    if (stream)
    {
        // The scratch file is removed whether or not the copy succeeded.
        ok = copyInto (temporary, target);
        TemporaryFiles::remove (temporary);
    }
    else
    {
        ok = ::chmod (temporary.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)) == 0
          && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        if (ok)
            TemporaryFiles::forget (temporary);
        else
            TemporaryFiles::remove (temporary);
    }

    // done is set on failure too, so the destructor does not discard again.
    done = true;
    if (! ok)
        return juce::Result::fail ("The output file " + quoted (target) + " cannot be written.");
    return juce::Result::ok();
}

void OutputTarget::discard()
{
    if (done)
        return;
    TemporaryFiles::remove (temporary);
    done = true;
}
