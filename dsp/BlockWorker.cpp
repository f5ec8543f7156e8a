/*
 * Runs a given piece of work on a thread of its own each time wake is called, and makes that
 * thread follow the waking thread's scheduling. wake records the waker's policy and priority in
 * atomics and releases a semaphore. The worker, blocked on that semaphore, applies the recorded
 * scheduling before each run of the work. Destruction sets a stop flag and releases once more, so
 * the waiting thread returns and can be joined.
 */
#include "dsp/BlockWorker.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace wrtx
{

BlockWorker::BlockWorker (std::string threadName, std::function<void()> workToRun)
    : work (std::move (workToRun)), name (std::move (threadName))
{
    // The thread is started in the body, after work and name are set, since run reads them at
    // once.
    thread = std::thread ([this] { run(); });
}

BlockWorker::~BlockWorker()
{
    // The release comes after the flag, so the woken acquire sees stopping; any wakes still
    // counted are then dropped.
    stopping.store (true);
    pending.release();
    thread.join();
}

void BlockWorker::wake() noexcept
{
    noteWakingThread();
    pending.release();
}

void BlockWorker::noteWakingThread() noexcept
{
    // The two system calls run only when the waking thread changes, not on every wake.
    const auto self = static_cast<unsigned long> (pthread_self());
    if (wakingThread.load (std::memory_order_relaxed) == self)
        return;

    wakingThread.store (self, std::memory_order_relaxed);
    sched_param parameters {};
    const auto policy = sched_getscheduler (0);
    if (policy >= 0 && sched_getparam (0, &parameters) == 0)
    {
        wakingPriority.store (parameters.sched_priority, std::memory_order_relaxed);
        // The policy is stored last and with release, paired with the worker's acquire, so a
        // policy that is seen comes with its priority.
        wakingPolicy.store (policy, std::memory_order_release);
    }
}

void BlockWorker::followWakingThread() noexcept
{
    const auto policy = wakingPolicy.load (std::memory_order_acquire);
    const auto priority = wakingPriority.load (std::memory_order_relaxed);
    // A negative policy means none has been recorded yet; unchanged scheduling skips the system
    // call.
    if (policy < 0 || (policy == appliedPolicy && priority == appliedPriority))
        return;

    appliedPolicy = policy;
    appliedPriority = priority;
    const auto realtime = policy == SCHED_FIFO || policy == SCHED_RR;
    sched_param parameters {};
    // A real-time waker at priority 10 puts the worker at 9, never below the policy's minimum. Any
    // other policy gives the worker ordinary scheduling.
    parameters.sched_priority = realtime ? std::max (sched_get_priority_min (policy), priority - 1) : 0;
    pthread_setschedparam (pthread_self(), realtime ? policy : SCHED_OTHER, &parameters);
}

void BlockWorker::run()
{
    // The system keeps at most 15 characters of a thread name.
    pthread_setname_np (pthread_self(), name.substr (0, 15).c_str());

    for (;;)
    {
        pending.acquire();
        if (stopping.load())
            return;
        followWakingThread();
        work();
    }
}

} // namespace wrtx
