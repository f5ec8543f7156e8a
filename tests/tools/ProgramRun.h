/*
 * Runs an external program through posix_spawn, with its standard output and error sent to two
 * separate pipes, and collects both along with its exit status and ending signal. The constructor
 * builds argv and envp, starts the child and keeps the read ends of the pipes. finish polls both
 * pipes until each reaches end of file and then reaps the child. interrupt can signal the child
 * between construction and finish. exitCode, signalled, stdOut and stdErr are filled in only by
 * finish, which the destructor also calls.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process's own environment, copied into the child's envp below.
extern char** environ;

namespace wrtx::testing
{

/** A program run as a user runs it, with its standard output and error kept apart, its exit
    status, and the signal that ended it. It may be started and interrupted while it runs. */
class ProgramRun
{
public:
    /** Starts the program; `environment` adds NAME=VALUE entries to this process's own. */
    explicit ProgramRun (const juce::StringArray& command, const juce::StringArray& environment = {})
    {
        // The strings stay in vectors so the char pointers in argv and envp remain valid until
        // posix_spawn returns. argv[0] is used as a path as given, since posix_spawn does not
        // search PATH.
        std::vector<std::string> arguments;
        for (const auto& argument : command)
            arguments.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        std::vector<std::string> variables;
        for (const auto& variable : environment)
            variables.push_back (variable.toStdString());
        // Added entries go first, followed by every inherited one.
        for (auto** variable = environ; *variable != nullptr; ++variable)
            variables.emplace_back (*variable);
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back (variable.data());
        envp.push_back (nullptr);

        int out[2] {}, err[2] {};
        // O_CLOEXEC keeps the pipe ends out of the child; adddup2 still installs the write ends as
        // its stdout and stderr. If pipe2 fails, pid and both descriptors stay -1, and finish
        // returns at once with exitCode -1.
        if (::pipe2 (out, O_CLOEXEC) != 0 || ::pipe2 (err, O_CLOEXEC) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, err[1], STDERR_FILENO);
        // On a spawn failure pid becomes -1, but the write ends are still closed below, so the
        // read ends simply reach end of file.
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);

        ::close (out[1]);
        ::close (err[1]);
        // The parent's write ends are closed first; otherwise read would never return 0 and finish
        // would block forever.
        outFd = out[0];
        errFd = err[0];
    }

    ~ProgramRun() { finish(); }

    bool started() const noexcept { return pid > 0; }

    void interrupt (int signalNumber = SIGINT) const
    {
        if (pid > 0)
            ::kill (pid, signalNumber);
    }

    /** Waits for the end, reading both streams meanwhile. */
    ProgramRun& finish()
    {
        // Reads both pipes together, so a child that fills one pipe cannot stall while the other
        // is being waited on. A descriptor of -1 in pollfd is ignored by poll.
        while (outFd >= 0 || errFd >= 0)
        {
            pollfd fds[2] { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } };
            // An interrupted poll just loops again; any other error abandons reading.
            if (::poll (fds, 2, -1) < 0 && errno != EINTR)
                break;
            drain (outFd, fds[0].revents, outBytes);
            drain (errFd, fds[1].revents, errBytes);
        }
        // The bytes are decoded only once both pipes are closed, so a UTF-8 character split across
        // two reads stays whole.
        stdOut = juce::String::fromUTF8 (outBytes.data(), static_cast<int> (outBytes.size()));
        stdErr = juce::String::fromUTF8 (errBytes.data(), static_cast<int> (errBytes.size()));

        if (pid > 0)
        {
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            // A run ended by a signal gets exitCode -1 and its signal number, for example -1 and 2
            // for SIGINT on Linux; a normal exit leaves signalled at 0.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            signalled = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
            // Resetting pid makes a second finish, such as the one in the destructor, skip
            // waitpid.
            pid = -1;
        }
        return *this;
    }

    int exitCode = -1;
    int signalled = 0;
    juce::String stdOut, stdErr;

private:
    static void drain (int& fd, short events, std::string& into)
    {
        // A zero revents means poll reported nothing for this pipe this time. POLLHUP makes read
        // return 0, which falls through to close.
        if (fd < 0 || events == 0)
            return;
        char buffer[4096];
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got > 0)
        {
            into.append (buffer, static_cast<size_t> (got));
            return;
        }
        // An interrupted read is not end of file; the next poll retries it.
        if (got < 0 && errno == EINTR)
            return;
        ::close (fd);
        // The descriptor is passed by reference, so -1 here removes it from finish's loop.
        fd = -1;
    }

    pid_t pid = -1;
    int outFd = -1, errFd = -1;
    std::string outBytes, errBytes;
};

} // namespace wrtx::testing
