#pragma once

#include "update/Connection.h"

#include <functional>

namespace orvelworks::update
{

/** The update checker's one background task at a time, on a thread of its own, with the
    generation it was started in (its results count only while that is still the checker's) and
    the connection its requests go through. */
class UpdateJob : public juce::Thread
{
public:
    using Task = std::function<void (UpdateJob&)>;

    UpdateJob (Task task, int generation);
    ~UpdateJob() override;

    void run() override;

    /** Asks the task to end and cancels its request; waits up to `timeoutMs` for the thread. */
    void stop (int timeoutMs);

    const int generation;
    Connection connection;

private:
    Task task;
};

} // namespace orvelworks::update
