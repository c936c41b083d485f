// The monotonic clock and the sleep the application's run loop and the director pace frames
// with. Both sit behind small interfaces so the pacing can be driven by a fake clock.
#pragma once

#include <cstdint>

namespace engine {

// A clock that never goes backwards on its own, read in ticks of a fixed frequency.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t ticks() const = 0;
    virtual std::int64_t ticksPerSecond() const = 0;

    // The clock's current time in nanoseconds, split into whole seconds and remainder so that
    // the multiplication cannot overflow for any realistic uptime.
    std::int64_t nanoseconds() const { return nanosecondsFromTicks(ticks(), ticksPerSecond()); }

    static std::int64_t nanosecondsFromTicks(std::int64_t ticks, std::int64_t frequency) {
        constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
        return (ticks / frequency) * kNanosecondsPerSecond +
               ((ticks % frequency) * kNanosecondsPerSecond) / frequency;
    }
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMilliseconds(std::int64_t milliseconds) = 0;
};

// The operating system's high-resolution monotonic clock: clock_gettime(CLOCK_MONOTONIC)
// with a nanosecond frequency on Linux, the performance counter on Windows.
MonotonicClock& systemClock();
Sleeper& systemSleeper();

}  // namespace engine
