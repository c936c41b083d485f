/*
 * Supplies the engine's clock from the Windows performance counter and its sleeper from Sleep. The
 * two accessors return references to function-local statics, built on the first call and shared by
 * later callers, who must not delete them.
 */
#include <windows.h>

#include "engine/platform/ApplicationClock.h"

namespace engine {
namespace {

class PerformanceCounterClock final : public MonotonicClock {
public:
    PerformanceCounterClock() {
        LARGE_INTEGER frequency{};
        // Windows fixes this rate at boot, so reading it once is enough.
        QueryPerformanceFrequency(&frequency);
        _frequency = frequency.QuadPart;
    }
    std::int64_t ticks() const override {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }
    std::int64_t ticksPerSecond() const override { return _frequency; }

private:
    std::int64_t _frequency = 1;
};

class WindowsSleeper final : public Sleeper {
public:
    void sleepMilliseconds(std::int64_t milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }
};

}  // namespace

MonotonicClock& systemClock() {
    static PerformanceCounterClock clock;
    return clock;
}

Sleeper& systemSleeper() {
    static WindowsSleeper sleeper;
    return sleeper;
}

}  // namespace engine
