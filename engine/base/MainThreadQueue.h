// Functions handed in by any thread to run on the main thread, in the order they came. While
// it holds work the queue asks for a frame, and handing in work wakes a run loop that waits
// for events, so the work runs in the next frame rather than after the next input.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/FrameDemand.h"

namespace engine {

class MainThreadQueue final : public FrameDemandSource {
public:
    using Function = std::function<void()>;
    using WakeUp = std::function<void()>;

    MainThreadQueue();

    // Safe from any thread.
    void post(Function function);

    // Main thread: runs what was queued before the call, outside the lock, so the functions
    // may queue more; those wait for the next call.
    void runQueued();

    // Called, from the posting thread and under the queue's lock, after each post; it must be
    // safe from any thread. Replacing or clearing it waits for a wake-up in progress, so the
    // old one is never called once this returns.
    void setWakeUp(WakeUp wakeUp);

    double secondsUntilFrameDue() const override;

private:
    std::vector<Function> _queue;
    WakeUp _wakeUp;
    mutable std::mutex _mutex;
};

}  // namespace engine
