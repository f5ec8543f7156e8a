#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <string>
#include <thread>

namespace wrtx
{

/** A thread of an instance's own that runs one piece of work each time the audio thread wakes it.
    Waking never waits: the audio thread releases a semaphore, and the worker runs the work until it
    finds nothing more to do. The worker takes the scheduling of the thread that wakes it: a real-time
    priority one step below a real-time audio thread's, ordinary scheduling otherwise. */
class BlockWorker
{
public:
    /** Starts the thread, named `name` (at most 15 characters show). */
    BlockWorker (std::string name, std::function<void()> work);

    /** Stops the thread after the work under way. */
    ~BlockWorker();

    BlockWorker (const BlockWorker&) = delete;
    BlockWorker& operator= (const BlockWorker&) = delete;

    /** Audio thread: asks for the work to run. Never blocks or allocates. */
    void wake() noexcept;

private:
    void run();
    void noteWakingThread() noexcept;
    void followWakingThread() noexcept;

    std::function<void()> work;
    std::string name;
    std::counting_semaphore<> pending { 0 };
    std::atomic<bool> stopping { false };

    // The waking thread's scheduling, read once per thread on the audio side (two system calls
    // that do not block) and applied on the worker's side.
    std::atomic<unsigned long> wakingThread { 0 };
    std::atomic<int> wakingPolicy { -1 }, wakingPriority { 0 };
    int appliedPolicy = -1, appliedPriority = 0;
    std::thread thread;
};

} // namespace wrtx
