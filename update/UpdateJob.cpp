/*
 * Runs one update task on its own thread; stopping sets the exit flag, cancels the connection,
 * then waits, and the destructor stops with an eight-second wait.
 */
#include "update/UpdateJob.h"

namespace orvelworks::update
{

UpdateJob::UpdateJob (Task taskToRun, int jobGeneration)
    : juce::Thread ("Orvelworks updater"), generation (jobGeneration), task (std::move (taskToRun))
{
}

UpdateJob::~UpdateJob()
{
    stop (8000);
}

void UpdateJob::run()
{
    if (task)
        task (*this);
}

void UpdateJob::stop (int timeoutMs)
{
    signalThreadShouldExit();
    connection.cancel();
    stopThread (timeoutMs);
}

} // namespace orvelworks::update
