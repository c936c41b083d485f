#include "engine/platform/ApplicationLoop.h"

#include <cmath>

namespace engine {

void FramePacer::setFrameInterval(float seconds) {
    _frameIntervalTicks = static_cast<std::int64_t>(static_cast<float>(_clock.ticksPerSecond()) * seconds);
}

void FramePacer::runUntilClosed(FrameLoopHost& host) {
    while (!host.shouldClose()) {
        runPass(host);
    }
}

double FramePacer::restTimeout(double secondsUntilDue) {
    if (std::isinf(secondsUntilDue)) {
        return kNoFrameDue;
    }
    return (std::floor(secondsUntilDue * 1000.0) + 1.0) / 1000.0;
}

void FramePacer::runPass(FrameLoopHost& host) {
    const double untilDue = host.secondsUntilFrameDue();
    if (untilDue > 0.0) {
        host.rest(restTimeout(untilDue));
        return;
    }
    const std::int64_t now = _clock.ticks();
    const std::int64_t elapsed = now - _lastFrameStart;
    if (elapsed >= _frameIntervalTicks) {
        // The next frame is due one interval after this one started, not after the one that
        // was due: a late frame is not made up by a quicker one.
        _lastFrameStart = now;
        host.runFrame();
        host.pollEvents();
        return;
    }
    const std::int64_t waitMilliseconds = (_frameIntervalTicks - elapsed) * 1000 / _clock.ticksPerSecond();
    if (waitMilliseconds - 1 > 1) {
        _sleeper.sleepMilliseconds(waitMilliseconds - 1);
    }
}

}  // namespace engine
