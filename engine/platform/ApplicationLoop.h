// Frame pacing of the application's run loop: while the engine wants frames, a frame whenever
// one frame interval has passed since the previous frame started and a short sleep otherwise;
// while it wants none, a wait in the window system for events or the next deadline.
#pragma once

#include <cstdint>

#include "engine/base/FrameDemand.h"
#include "engine/platform/ApplicationClock.h"

namespace engine {

// What the loop drives: the window that says when to stop and the engine that draws frames.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    virtual bool shouldClose() = 0;
    // Seconds from now until the engine needs a frame: 0 for now, infinity for not on its own.
    virtual double secondsUntilFrameDue() = 0;
    virtual void runFrame() = 0;
    virtual void pollEvents() = 0;
    // No frame is due: waits for window events, a wake-up or the timeout (infinity: none).
    virtual void rest(double timeoutSeconds) = 0;
};

class FramePacer {
public:
    FramePacer(const MonotonicClock& clock, Sleeper& sleeper) : _clock(clock), _sleeper(sleeper) {}

    // The interval in clock ticks, truncated; 0 (the initial value) makes every pass a frame.
    void setFrameInterval(float seconds);
    std::int64_t frameIntervalTicks() const { return _frameIntervalTicks; }

    // Takes the current time as the start of the previous frame.
    void markFrameStart() { _lastFrameStart = _clock.ticks(); }

    // Runs frames until the host asks to close. Window events are polled after each frame and
    // handled during rests.
    void runUntilClosed(FrameLoopHost& host);

    // A rest ends on the first whole millisecond past the deadline, so that the frame after it
    // finds the deadline reached rather than a hair short of it.
    static double restTimeout(double secondsUntilDue);

private:
    // One pass of the loop: a rest while no frame is due; a frame once it is due and the
    // interval has passed; otherwise a wait that leaves the last millisecond or two to
    // spinning, because sleeps overshoot by about that much.
    void runPass(FrameLoopHost& host);

    const MonotonicClock& _clock;
    Sleeper& _sleeper;
    std::int64_t _frameIntervalTicks = 0;
    std::int64_t _lastFrameStart = 0;
};

}  // namespace engine
