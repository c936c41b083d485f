/*
 * Supplies one clock and one sleeper for the whole process, each created on first use. Ticks are
 * nanoseconds of CLOCK_MONOTONIC, which setting the wall clock does not move.
 */
#include <time.h>

#include <cerrno>

#include "engine/platform/ApplicationClock.h"

namespace engine {
namespace {

class SteadyClock final : public MonotonicClock {
public:
    std::int64_t ticks() const override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    std::int64_t ticksPerSecond() const override { return 1'000'000'000; }
};

class NanosleepSleeper final : public Sleeper {
public:
    void sleepMilliseconds(std::int64_t milliseconds) override {
        // Split because nanosleep rejects a nanosecond part of a full second or more: 2345 ms
        // becomes 2 s and 345,000,000 ns.
        timespec remaining{static_cast<time_t>(milliseconds / 1000),
                           static_cast<long>((milliseconds % 1000) * 1'000'000)};
        // A signal cuts the sleep short; finish the rest so the pacing stays as planned.
        while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        }
    }
};

}  // namespace

MonotonicClock& systemClock() {
    static SteadyClock clock;
    return clock;
}

Sleeper& systemSleeper() {
    static NanosleepSleeper sleeper;
    return sleeper;
}

}  // namespace engine
