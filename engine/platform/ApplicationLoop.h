// Frame pacing of the application's run loop: a frame whenever one frame interval has passed
// since the previous frame started, a short sleep otherwise.
#pragma once

#include <cstdint>

#include "engine/platform/ApplicationClock.h"

namespace engine {

// What the loop drives: the window that says when to stop and the engine that draws frames.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    virtual bool shouldClose() = 0;
    virtual void runFrame() = 0;
    virtual void pollEvents() = 0;
};

class FramePacer {
public:
    FramePacer(const MonotonicClock& clock, Sleeper& sleeper) : _clock(clock), _sleeper(sleeper) {}

    // The interval in clock ticks, truncated; 0 (the initial value) makes every pass a frame.
    void setFrameInterval(float seconds);
    std::int64_t frameIntervalTicks() const { return _frameIntervalTicks; }

    // Takes the current time as the start of the previous frame.
    void markFrameStart() { _lastFrameStart = _clock.ticks(); }

    // Runs frames until the host asks to close. Window events are polled only after a frame.
    void runUntilClosed(FrameLoopHost& host);

private:
    // One pass of the loop: a frame when it is due, otherwise a wait that leaves the last
    // millisecond or two to spinning, because sleeps overshoot by about that much.
    void runPass(FrameLoopHost& host);

    const MonotonicClock& _clock;
    Sleeper& _sleeper;
    std::int64_t _frameIntervalTicks = 0;
    std::int64_t _lastFrameStart = 0;
};

}  // namespace engine
