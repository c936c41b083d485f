/*
 * Drives the frame loop with scripted time, so pacing is tested without waiting. The clock hands
 * FramePacer its readings, while the sleeper and the host append what the loop asks of them to one
 * trace that the tests compare in order. Sleeping does not move the scripted time; only the next
 * reading does. A script therefore needs one reading for markFrameStart and one for each pass that
 * gets as far as the clock. The remaining tests check the interval, timeout and tick arithmetic
 * directly and read the real system clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/ApplicationLoop.h"

namespace {

using engine::FramePacer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// Answers each read with the next scripted time; a read past the script fails the test.
class ScriptedClock final : public engine::MonotonicClock {
public:
    ScriptedClock(std::int64_t frequency, std::vector<std::int64_t> readings)
        : _frequency(frequency), _readings(std::move(readings)) {}
    std::int64_t ticks() const override {
        if (_next >= _readings.size()) {
            ADD_FAILURE() << "the loop read the clock more often than scripted";
            // ADD_FAILURE does not leave the function, so a value is still needed: the last
            // reading again, or 0 for an empty script.
            return _readings.empty() ? 0 : _readings.back();
        }
        // The reading is remembered so that the host can stamp its frames without using up another
        // one.
        _last = _readings[_next++];
        return _last;
    }
    std::int64_t ticksPerSecond() const override { return _frequency; }
    std::int64_t lastReading() const { return _last; }

private:
    std::int64_t _frequency;
    std::vector<std::int64_t> _readings;
    // Mutable because ticks() is const in the interface yet has to advance the script.
    mutable std::size_t _next = 0;
    mutable std::int64_t _last = 0;
};

// One list shared by the sleeper and the host, so the order between their entries is kept. Both
// hold a reference to it, so it must outlive them.
class Trace {
public:
    void add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> entries;
};

class RecordingSleeper final : public engine::Sleeper {
public:
    explicit RecordingSleeper(Trace& trace) : _trace(trace) {}
    void sleepMilliseconds(std::int64_t milliseconds) override {
        // Records the request and returns at once.
        _trace.add("sleep " + std::to_string(milliseconds));
    }

private:
    Trace& _trace;
};

// Closes after the given number of frames; records each frame with the time it started.
class CountingHost final : public engine::FrameLoopHost {
public:
    CountingHost(Trace& trace, const ScriptedClock& clock, int framesBeforeClose)
        : _trace(trace), _clock(clock), _framesLeft(framesBeforeClose) {}
    // Starting with 0 frames closes the loop before it draws anything.
    bool shouldClose() override { return _framesLeft == 0; }
    // Zero means a frame is wanted now, which leaves the waiting to the pacer's interval; rest()
    // must then not be called.
    double secondsUntilFrameDue() override { return 0.0; }
    void runFrame() override {
        --_framesLeft;
        _trace.add("frame at " + std::to_string(_clock.lastReading()));
    }
    void pollEvents() override { _trace.add("poll"); }
    void rest(double) override { ADD_FAILURE() << "a host that always wants frames was rested"; }

private:
    Trace& _trace;
    const ScriptedClock& _clock;
    int _framesLeft;
};

// Runs the loop over `readings`, given in microseconds, until `frames` frames are drawn, and
// returns the trace. The first reading goes to markFrameStart and is the start from which the
// first interval is counted.
std::vector<std::string> runScript(float intervalSeconds, std::vector<std::int64_t> readings, int frames) {
    Trace trace;
    // One tick is one microsecond, so an interval of 0.02 s is 20000 ticks.
    ScriptedClock clock(kMicrosecondsPerSecond, std::move(readings));
    RecordingSleeper sleeper(trace);
    CountingHost host(trace, clock, frames);
    FramePacer pacer(clock, sleeper);
    pacer.setFrameInterval(intervalSeconds);
    pacer.markFrameStart();
    pacer.runUntilClosed(host);
    return trace.entries;
}

TEST(FramePacerTest, IntervalIsTheFrequencyInSinglePrecisionTimesTheSecondsTruncated) {
    struct Case {
        const char* name;
        std::int64_t frequency;
        float seconds;
        std::int64_t expectedTicks;
    };
    // 10,000,000 ticks times 1/60 s is 166,666.67, and the fraction is dropped.
    const Case cases[] = {
        {"performance counter at 10 MHz, 60 fps", 10'000'000, 1.0f / 60.0f, 166'666},
        {"nanosecond clock, paused at 4 fps", 1'000'000'000, 0.25f, 250'000'000},
        {"not set", 1'000'000'000, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty script also shows that setting the interval reads no clock, as a reading would
        // fail the test.
        ScriptedClock clock(c.frequency, {});
        Trace trace;
        RecordingSleeper sleeper(trace);
        FramePacer pacer(clock, sleeper);
        pacer.setFrameInterval(c.seconds);
        EXPECT_EQ(pacer.frameIntervalTicks(), c.expectedTicks);
    }
}

TEST(FramePacerTest, SleepsOneMillisecondLessThanLeftAndSpinsTheLastTwo) {
    struct Case {
        const char* name;
        std::int64_t microsecondsLeft;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"10 ms left sleeps 9", 10'000, {"sleep 9"}},
        {"3 ms left sleeps 2", 3'000, {"sleep 2"}},
        {"2.9 ms left truncates to 2 and spins", 2'900, {}},
        {"2 ms left spins", 2'000, {}},
        {"1 ms left spins", 1'000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Interval 20 ms: the first read is the previous frame's start, the second is the
        // pass under test, the third makes the frame that ends the run.
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.end(), {"frame at 20000", "poll"});
        // With 3 ms left the readings are 0, 17000 and 20000: the second finds 3000 ticks
        // remaining, which is 3 ms, and sleeps 2. In rows without a sleep the loop just reads the
        // clock again. Events are polled after the frame, not in the waiting pass.
        EXPECT_THAT(runScript(0.02f, {0, 20'000 - c.microsecondsLeft, 20'000}, 1),
                    ElementsAreArray(expected));
    }
}

// At 70000 there are 15 ms left, giving the sleep of 14. At 84500 half a millisecond remains,
// which truncates to 0 and leaves no entry. At 85000 exactly one interval has passed, and that is
// enough to draw.
TEST(FramePacerTest, NextFrameIsDueOneIntervalAfterTheLateFrameStarted) {
    // The second frame starts 25 ms late; the third is then due 20 ms after it (at 85 ms),
    // not at 60 ms as it would be if the loop tried to catch up.
    EXPECT_THAT(runScript(0.02f, {0, 20'000, 65'000, 70'000, 84'500, 85'000}, 3),
                ElementsAre("frame at 20000", "poll", "frame at 65000", "poll", "sleep 14", "frame at 85000",
                            "poll"));
}

// After the reading for the start mark, each frame uses one. The repeated 1 still draws, because
// an elapsed time of 0 already meets an interval of 0.
TEST(FramePacerTest, ZeroIntervalMakesEveryPassAFrame) {
    EXPECT_THAT(runScript(0.0f, {0, 0, 1, 1}, 3),
                ElementsAre("frame at 0", "poll", "frame at 1", "poll", "frame at 1", "poll"));
}

// The pass after the sleep reads 30000, one full interval past the start at 10000, and draws.
TEST(FramePacerTest, ClockGoingBackwardsWaitsInsteadOfDrawing) {
    // elapsed is negative, so a whole interval plus the step back remains: 25 ms, sleep 24.
    EXPECT_THAT(runScript(0.02f, {10'000, 5'000, 30'000}, 1),
                ElementsAre("sleep 24", "frame at 30000", "poll"));
}

// The script holds only the reading for the start mark, so shouldClose must be asked before the
// clock is read.
TEST(FramePacerTest, WindowClosedBeforeTheFirstPassRunsNoFrame) {
    EXPECT_THAT(runScript(0.02f, {0}, 0), ElementsAre());
}

TEST(FramePacerTest, RestEndsOnTheFirstWholeMillisecondPastTheDeadline) {
    struct Case {
        const char* name;
        double secondsUntilDue;
        double expectedTimeout;
    };
    // The expected values are the whole milliseconds plus one: 2000 becomes 2001, 0.3 becomes 1
    // and 1999.5 becomes 2000. An exact millisecond thus moves on as well, and the infinite value
    // passes through unchanged.
    const Case cases[] = {
        {"a 2 s timer", 2.0, 2.001},
        {"a fraction of a millisecond", 0.0003, 0.001},
        {"just short of a millisecond boundary", 1.9995, 2.0},
        {"no deadline", engine::kNoFrameDue, engine::kNoFrameDue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(FramePacer::restTimeout(c.secondsUntilDue), c.expectedTimeout);
    }
}

// Wants no frame for the scripted passes, then one frame, then closes.
class RestingHost final : public engine::FrameLoopHost {
public:
    RestingHost(Trace& trace, std::vector<double> answers) : _trace(trace), _answers(std::move(answers)) {}
    bool shouldClose() override { return _closed; }
    double secondsUntilFrameDue() override {
        // Once the scripted answers are used up, 0.0 asks for a frame at once.
        const double answer = _next < _answers.size() ? _answers[_next] : 0.0;
        ++_next;
        return answer;
    }
    void runFrame() override {
        _trace.add("frame");
        _closed = true;
    }
    void pollEvents() override { _trace.add("poll"); }
    void rest(double timeoutSeconds) override {
        // An infinite timeout gets its own wording, so the trace does not depend on how infinity
        // is printed.
        _trace.add(std::isinf(timeoutSeconds) ? "rest without deadline"
                                              : "rest " + std::to_string(timeoutSeconds));
    }

private:
    Trace& _trace;
    std::vector<double> _answers;
    std::size_t _next = 0;
    bool _closed = false;
};

TEST(FramePacerTest, WhileNoFrameIsDueTheLoopRestsWithoutReadingTheClock) {
    Trace trace;
    // One reading to mark the start, one for the pass that finally draws.
    ScriptedClock clock(kMicrosecondsPerSecond, {0, 500'000});
    RecordingSleeper sleeper(trace);
    // The 0.25 s answer shows up as a rest of 0.251, the extra millisecond coming from
    // restTimeout. The later reading of 500000 is far past the 20000-tick interval, so the frame
    // follows without a sleep.
    RestingHost host(trace, {engine::kNoFrameDue, 0.25});
    FramePacer pacer(clock, sleeper);
    pacer.setFrameInterval(0.02f);
    pacer.markFrameStart();
    pacer.runUntilClosed(host);
    EXPECT_THAT(trace.entries, ElementsAre("rest without deadline", "rest 0.251000", "frame", "poll"));
}

TEST(MonotonicClockTest, NanosecondsFromTicksAvoidsOverflowAndKeepsTheRemainder) {
    struct Case {
        const char* name;
        std::int64_t ticks;
        std::int64_t frequency;
        std::int64_t expected;
    };
    // In the 10 MHz row, 2 whole seconds give 2,000,000,000 and the other 5,000,001 ticks give
    // 500,000,100. In the last row 1,789,773 is exactly half the frequency, hence 1.5 s.
    const Case cases[] = {
        {"nanosecond clock is the identity", 123'456'789'012, 1'000'000'000, 123'456'789'012},
        {"10 MHz counter", 25'000'001, 10'000'000, 2'500'000'100},
        // A naive ticks * 1e9 would overflow 64 bits after about 15 minutes at 10 MHz.
        {"ten days at 10 MHz", 8'640'000'000'000, 10'000'000, 864'000'000'000'000},
        {"odd frequency keeps the sub-second part", 3'579'546 + 1'789'773, 3'579'546, 1'500'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::MonotonicClock::nanosecondsFromTicks(c.ticks, c.frequency), c.expected);
    }
}

TEST(MonotonicClockTest, SystemClockDoesNotGoBackwards) {
    const engine::MonotonicClock& clock = engine::systemClock();
    const std::int64_t first = clock.nanoseconds();
    const std::int64_t second = clock.nanoseconds();
    // Equal values are accepted, since two readings may fall on the same tick.
    EXPECT_LE(first, second);
#if !defined(_WIN32)
    // clock_gettime counts nanoseconds; the Windows performance counter has its own frequency.
    EXPECT_EQ(clock.ticksPerSecond(), 1'000'000'000);
#endif
}

}  // namespace
