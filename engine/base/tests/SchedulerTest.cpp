/*
 * Drives the scheduler frame by frame and compares what fired, in which frame and with what time
 * step. An update runs the per-frame callbacks by priority, then the timers grouped by target,
 * then the work queued for the main thread. Callbacks write to a shared record along with a frame
 * counter that moves on after each update. Many tests change the schedule from inside a running
 * callback to pin what happens to the rest of that frame. A timer's first update just starts its
 * clock, so its delta does not count towards a firing.
 */
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Scheduler.h"

namespace engine {
namespace {

// One recorded call. Times are compared exactly, which works for steps such as 0.25 and 0.5 that a
// float holds without rounding.
struct Firing {
    std::string name;
    int frame;
    float dt;
    bool operator==(const Firing&) const = default;
};

// Lets a failed comparison print readable firings. GoogleTest finds the operator by
// argument-dependent lookup, so it has to stay in the namespace of Firing.
std::ostream& operator<<(std::ostream& out, const Firing& f) {
    return out << "{" << f.name << ", frame " << f.frame << ", dt " << f.dt << "}";
}

class SchedulerTest : public ::testing::Test {
protected:
    // Drops the creator's reference. The test body's locals are gone by now, so whatever a test
    // leaves scheduled is cleaned up after its target has ceased to exist.
    ~SchedulerTest() override { scheduler->release(); }

    void runFrames(const std::vector<float>& deltas) {
        for (float dt : deltas) {
            // The counter moves after the update, so callbacks of the first update record frame 0.
            scheduler->update(dt);
            ++frame;
        }
    }

    // Records its call under the name, then runs the optional hook.
    Scheduler::UpdateCallback recorder(std::string name, std::function<void()> hook = {}) {
        // The frame is read through this when the callback runs, not when it is registered. The
        // call is recorded before the hook runs, so anything the hook records comes after it.
        return [this, name = std::move(name), hook = std::move(hook)](float dt) {
            firings.push_back({name, frame, dt});
            if (hook) {
                hook();
            }
        };
    }

    Scheduler* scheduler = new Scheduler;
    std::vector<Firing> firings;
    int frame = 0;
};

// Timer target with two methods that record their firings and run an optional hook.
class Ticker : public Ref {
public:
    // The record and the frame counter are held by reference, so the ticker follows the counter as
    // it advances and must not be fired after either is gone.
    Ticker(std::string name, std::vector<Firing>& firings, const int& frame)
        : _name(std::move(name)), _firings(firings), _frame(frame) {}

    void tick(float dt) { record(_name, dt, onTick); }
    void tock(float dt) { record(_name + ".tock", dt, onTock); }

    std::function<void()> onTick;
    std::function<void()> onTock;

private:
    void record(const std::string& name, float dt, const std::function<void()>& hook) {
        _firings.push_back({name, _frame, dt});
        if (hook) {
            hook();
        }
    }

    std::string _name;
    std::vector<Firing>& _firings;
    const int& _frame;
};

// A timer is identified by method and target together, so these two name separate timers on one
// ticker, and the same constant serves to schedule, query and unschedule.
const TimerMethod kTick = timerMethod(&Ticker::tick);
const TimerMethod kTock = timerMethod(&Ticker::tock);

std::vector<std::string> names(const std::vector<Firing>& firings) {
    std::vector<std::string> result;
    for (const Firing& f : firings) {
        result.push_back(f.name);
    }
    return result;
}

// Callers outside the engine pass the number itself, and no count of firings can tell a timer
// that runs forever from one with 4294967294 repeats, so the value is checked as it is.
TEST(SchedulerRepeatForever, IsTheLargestUnsigned32BitValueMinusOne) {
    EXPECT_EQ(RepeatForever, std::uint32_t{4294967294u});
}

TEST_F(SchedulerTest, PriorityOrderTable) {
    struct Registration {
        const char* name;
        int priority;
    };
    struct Case {
        const char* name;
        std::vector<Registration> registrations;
        std::vector<std::string> expected;
    };
    // Callbacks run from the lowest priority to the highest, with ties in the order of
    // registration: X 0, P 5, N -5, Y 0, Q 5, R 1 run as N, X, Y, R, P, Q. INT_MIN and INT_MAX
    // check the ends of the range, where a comparison by subtraction could overflow.
    const Case cases[] = {
        {"equal negatives in registration order, the lowest priority first",
         {{"A", -1}, {"B", -1}, {"C", INT_MIN}},
         {"C", "A", "B"}},
        {"negative, zero, positive lists",
         {{"X", 0}, {"P", 5}, {"N", -5}, {"Y", 0}, {"Q", 5}, {"R", 1}},
         {"N", "X", "Y", "R", "P", "Q"}},
        {"positives sorted, ties in registration order",
         {{"P3", 3}, {"P1", 1}, {"P3b", 3}, {"P2", 2}, {"Pmax", INT_MAX}, {"P1b", 1}},
         {"P1", "P1b", "P2", "P3", "P3b", "Pmax"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler* local = new Scheduler;
        std::vector<std::string> order;
        // Sized once up front, so each registration has a target address of its own that stays
        // valid while the scheduler is used.
        std::vector<int> targets(c.registrations.size());
        for (std::size_t i = 0; i < c.registrations.size(); ++i) {
            const std::string name = c.registrations[i].name;
            local->scheduleEveryFrame([&order, name](float) { order.push_back(name); }, &targets[i],
                                      c.registrations[i].priority, false);
        }
        local->update(0.5f);
        EXPECT_EQ(order, c.expected);
        local->release();
    }
}

TEST_F(SchedulerTest, ReRegisteringWithTheSamePriorityKeepsTheOldCallback) {
    int target = 0;
    int other = 0;
    scheduler->scheduleEveryFrame(recorder("old"), &target, 2, false);
    scheduler->scheduleEveryFrame(recorder("other"), &other, 1, false);
    // With the same target and the same priority the call changes nothing and the first callback
    // stays. The later call with priority 0 does replace it, and moves it ahead of other, which
    // has priority 1.
    scheduler->scheduleEveryFrame(recorder("new"), &target, 2, false);
    runFrames({0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"other", "old"}));

    firings.clear();
    scheduler->scheduleEveryFrame(recorder("moved"), &target, 0, false);
    runFrames({0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"moved", "other"}));
}

TEST_F(SchedulerTest, EveryFrameCallbackGetsTheScaledDelta) {
    int target = 0;
    scheduler->scheduleEveryFrame(recorder("a"), &target, 0, false);
    scheduler->setTimeScale(0.5f);
    runFrames({0.5f});
    scheduler->setTimeScale(1.0f);
    runFrames({0.5f});
    EXPECT_EQ(firings, (std::vector<Firing>{{"a", 0, 0.25f}, {"a", 1, 0.5f}}));
    EXPECT_EQ(scheduler->timeScale(), 1.0f);
}

TEST_F(SchedulerTest, ACallbackThatUnschedulesItselfIsFreedOnlyAfterTheWalk) {
    int target = 0;
    int later = 0;
    // The token lives as long as the callback that captured it, so it tells when the
    // scheduler frees the entry.
    std::weak_ptr<int> callbackAlive;
    bool aliveAfterUnschedule = false;
    {
        // The block ends the test's own share of the token, leaving ownership with the registered
        // callback.
        auto token = std::make_shared<int>(0);
        callbackAlive = token;
        scheduler->scheduleEveryFrame(
            [this, &target, &aliveAfterUnschedule, &callbackAlive, token](float) {
                scheduler->unscheduleEveryFrame(&target);
                // This runs after the entry was unscheduled but still inside its own call. Had the
                // entry been freed at once, it would read captured variables that no longer exist.
                aliveAfterUnschedule = !callbackAlive.expired() && *token == 0;
                firings.push_back({"self", frame, 0});
            },
            &target, 0, false);
    }
    // Same priority and registered second, so in frame 0 it runs after the self-removal but inside
    // the same walk, where the entry must still be alive.
    scheduler->scheduleEveryFrame(recorder("later",
                                           [&] {
                                               if (frame == 0) {
                                                   EXPECT_FALSE(callbackAlive.expired());
                                               }
                                           }),
                                  &later, 0, false);
    EXPECT_TRUE(scheduler->isScheduledEveryFrame(&target));
    runFrames({0.25f});
    EXPECT_TRUE(aliveAfterUnschedule);
    EXPECT_TRUE(callbackAlive.expired());
    EXPECT_FALSE(scheduler->isScheduledEveryFrame(&target));
    runFrames({0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"self", "later", "later"}));
}

TEST_F(SchedulerTest, UnschedulingOthersFromACallbackSkipsOnlyThem) {
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    scheduler->scheduleEveryFrame(recorder("a"), &a, -1, false);
    scheduler->scheduleEveryFrame(recorder("b",
                                           [&] {
                                               // By now a has run and c has not, so frame 0 reads
                                               // a, b, d. In frame 1 both calls find nothing to
                                               // remove, and the frame reads b, d.
                                               scheduler->unscheduleEveryFrame(&a);
                                               scheduler->unscheduleEveryFrame(&c);
                                           }),
                                  &b, 0, false);
    scheduler->scheduleEveryFrame(recorder("c"), &c, 0, false);
    scheduler->scheduleEveryFrame(recorder("d"), &d, 0, false);
    runFrames({0.25f, 0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"a", "b", "d", "b", "d"}));
}

TEST_F(SchedulerTest, UnscheduleAllFromACallbackStopsTheRestOfTheFrame) {
    int a = 0;
    int b = 0;
    Ticker ticker("timer", firings, frame);
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    // Clears the schedule in the middle of the walk: b, next at the same priority, no longer runs,
    // and the timer does not fire in this frame or the one after.
    scheduler->scheduleEveryFrame(recorder("a", [&] { scheduler->unscheduleAll(); }), &a, 0, false);
    scheduler->scheduleEveryFrame(recorder("b"), &b, 0, false);
    runFrames({0.25f, 0.25f});
    EXPECT_EQ(names(firings), std::vector<std::string>{"a"});
    EXPECT_FALSE(scheduler->isScheduled(kTick, &ticker));
}

TEST_F(SchedulerTest, WorkAddedDuringAnUpdateStartsWithTheNextOne) {
    int early = 0;
    int added = 0;
    int moved = 0;
    scheduler->scheduleEveryFrame(recorder("moved"), &moved, -5, false);
    scheduler->scheduleEveryFrame(
        recorder("early",
                 [&] {
                     if (frame == 0) {
                         // With priority 3 this entry would still have a turn in the current walk,
                         // after early at 0, yet it has to wait for the next update.
                         scheduler->scheduleEveryFrame(recorder("added"), &added, 3, false);
                         // Already ran this frame: moving it later must not
                         // make it run twice.
                         scheduler->scheduleEveryFrame(recorder("moved"), &moved, 7, false);
                     }
                 }),
        &early, 0, false);
    runFrames({0.25f, 0.25f});
    EXPECT_EQ(firings, (std::vector<Firing>{{"moved", 0, 0.25f},
                                            {"early", 0, 0.25f},
                                            {"early", 1, 0.25f},
                                            {"added", 1, 0.25f},
                                            {"moved", 1, 0.25f}}));
}

TEST_F(SchedulerTest, PauseAndResumeCoverUpdatesAndTimers) {
    Ticker ticker("timer", firings, frame);
    // The update callback uses the ticker's address as its target, so a single pauseTarget() call
    // reaches both it and the timer.
    scheduler->scheduleEveryFrame(recorder("update"), &ticker, 0, false);
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    runFrames({0.25f});
    scheduler->pauseTarget(&ticker);
    EXPECT_TRUE(scheduler->isTargetPaused(&ticker));
    runFrames({0.25f, 0.25f});
    // The timer's clock stood still during the pause: it fires with 0.25 in frame 3, not with the
    // 0.75 that passed since frame 0.
    scheduler->resumeTarget(&ticker);
    runFrames({0.25f});
    // The timer's first update only starts its clock; while paused nothing runs.
    EXPECT_EQ(firings,
              (std::vector<Firing>{{"update", 0, 0.25f}, {"update", 3, 0.25f}, {"timer", 3, 0.25f}}));
}

TEST_F(SchedulerTest, APausedScheduleStartsPausedAndAnExistingElementKeepsItsFlag) {
    Ticker ticker("tick", firings, frame);
    scheduler->scheduleTimer(kTick, &ticker, 0, true);
    // The pause flag belongs to the target's element, which the first call created as paused.
    // Passing false here does not lift it, so neither timer runs.
    scheduler->scheduleTimer(kTock, &ticker, 0, false);
    runFrames({0.25f, 0.25f});
    EXPECT_TRUE(firings.empty());
    EXPECT_TRUE(scheduler->isTargetPaused(&ticker));
}

TEST_F(SchedulerTest, TimerFiringSequenceTable) {
    struct Case {
        const char* name;
        float interval;
        // Counts the firings after the first, so 0 fires once and 2 fires three times.
        std::uint32_t repeat;
        float delay;
        std::vector<float> deltas;
        std::vector<std::pair<int, float>> expected;
        bool scheduledAfterwards;
    };
    // Each row can be traced by skipping the first delta, which just starts the clock. With delay
    // 1, interval 0.5 and deltas 0, 0.5, 0.5, 0.5, 1, the delay is reached in frame 2 and passed
    // on as 1; frame 3 completes one interval and the long frame 4 completes two, so it fires
    // twice with 0.5 each. With interval 0 a timer gets the accumulated time instead and fires
    // once a frame.
    const Case cases[] = {
        {"interval 1, repeat 2: three firings then gone",
         1,
         2,
         0,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {{2, 1}, {4, 1}, {6, 1}},
         false},
        {"the first update only starts the clock",
         0.5f,
         RepeatForever,
         0,
         {5, 0.25f, 0.25f},
         {{2, 0.5f}},
         true},
        {"delay 0.5, interval 0: once with 0.5, then every frame",
         0,
         RepeatForever,
         0.5f,
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {{2, 0.5f}, {3, 0.25f}, {4, 0.25f}, {5, 0.25f}},
         true},
        {"a long frame catches up, each firing passing the interval",
         0.25f,
         RepeatForever,
         0,
         {0.125f, 1},
         {{1, 0.25f}, {1, 0.25f}, {1, 0.25f}, {1, 0.25f}},
         true},
        {"catch-up stops when the repeats run out", 0.25f, 1, 0, {0, 1, 1}, {{1, 0.25f}, {1, 0.25f}}, false},
        {"delay then interval",
         0.5f,
         RepeatForever,
         1,
         {0, 0.5f, 0.5f, 0.5f, 1},
         {{2, 1}, {3, 0.5f}, {4, 0.5f}, {4, 0.5f}},
         true},
        {"repeat 0 fires once", 0.25f, 0, 0, {0, 0.25f, 0.25f}, {{1, 0.25f}}, false},
        {"delay with repeat 0 fires once, passing the delay",
         0.25f,
         0,
         0.5f,
         {0, 0.5f, 0.5f},
         {{1, 0.5f}},
         false},
        {"interval 0 passes the accumulated time",
         0,
         RepeatForever,
         0,
         {0, 0.25f, 0.5f},
         {{1, 0.25f}, {2, 0.5f}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler* local = new Scheduler;
        std::vector<Firing> recorded;
        int localFrame = 0;
        Ticker ticker("t", recorded, localFrame);
        local->scheduleTimer(kTick, &ticker, c.interval, c.repeat, c.delay, false);
        for (float dt : c.deltas) {
            local->update(dt);
            ++localFrame;
        }
        std::vector<std::pair<int, float>> actual;
        for (const Firing& f : recorded) {
            actual.emplace_back(f.frame, f.dt);
        }
        EXPECT_EQ(actual, c.expected);
        // A timer whose firings have run out is removed from the scheduler, not merely silent.
        EXPECT_EQ(local->isScheduled(kTick, &ticker), c.scheduledAfterwards);
        local->release();
    }
}

TEST_F(SchedulerTest, TimersOfATargetRunInSchedulingOrderAndTargetsInInsertionOrder) {
    Ticker first("first", firings, frame);
    Ticker second("second", firings, frame);
    // The order of targets is set by their first timer, so second comes before first. Its tick
    // timer, scheduled last, joins the existing group and still runs ahead of first.
    scheduler->scheduleTimer(kTock, &second, 0, false);
    scheduler->scheduleTimer(kTick, &first, 0, false);
    scheduler->scheduleTimer(kTick, &second, 0, false);
    runFrames({0, 0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"second.tock", "second", "first"}));
}

TEST_F(SchedulerTest, SchedulingAScheduledTimerAgainSetsItUpAnew) {
    Ticker ticker("t", firings, frame);
    scheduler->scheduleTimer(kTick, &ticker, 0.5f, false);
    runFrames({0, 0.25f});
    scheduler->scheduleTimer(kTick, &ticker, 0.25f, false);
    runFrames({0.25f, 0.25f, 0.25f});
    // Re-set up: the clock restarts at frame 2 and the new interval applies.
    EXPECT_EQ(firings, (std::vector<Firing>{{"t", 3, 0.25f}, {"t", 4, 0.25f}}));
}

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfFinishesItsUpdateAndSkipsNothing) {
    Ticker ticker("t", firings, frame);
    ticker.onTick = [&] { scheduler->unscheduleTimer(kTick, &ticker); };
    scheduler->scheduleTimer(kTick, &ticker, 0.25f, false);
    scheduler->scheduleTimer(kTock, &ticker, 0.25f, false);
    // The long frame would fire tick four times; it stops after the first.
    runFrames({0, 1, 0.25f});
    // In frame 1 tock still catches up its four firings after tick has gone, and frame 2 adds the
    // fifth.
    EXPECT_EQ(names(firings),
              (std::vector<std::string>{"t", "t.tock", "t.tock", "t.tock", "t.tock", "t.tock"}));
    EXPECT_FALSE(scheduler->isScheduled(kTick, &ticker));
}

TEST_F(SchedulerTest, ATimerThatUnschedulesAnotherOfItsTargetSkipsOnlyThatOne) {
    Ticker ticker("t", firings, frame);
    Ticker other("other", firings, frame);
    // tock is first in line, so in frame 1 it removes both tick timers before their turn, one from
    // its own target and one from another.
    ticker.onTock = [&] {
        scheduler->unscheduleTimer(kTick, &ticker);
        scheduler->unscheduleTimer(kTick, &other);
    };
    scheduler->scheduleTimer(kTock, &ticker, 0, false);
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleTimer(kTick, &other, 0, false);
    runFrames({0, 0.25f, 0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"t.tock", "t.tock"}));
}

TEST_F(SchedulerTest, ATimerThatUnschedulesAnEarlierTimerDoesNotSkipTheNextOne) {
    Ticker ticker("t", firings, frame);
    Ticker third("third", firings, frame);
    // Removes a timer that already had its turn in this walk. If the walk lost its place, third
    // would be missing from frame 1.
    ticker.onTock = [&] { scheduler->unscheduleTimer(kTick, &ticker); };
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleTimer(kTock, &ticker, 0, false);
    scheduler->scheduleTimer(kTick, &third, 0, false);
    runFrames({0, 0.25f, 0.25f});
    EXPECT_EQ(names(firings), (std::vector<std::string>{"t", "t.tock", "third", "t.tock", "third"}));
}

TEST_F(SchedulerTest, UnscheduleAllForFromItsOwnTimerSalvagesTheElement) {
    Ticker ticker("t", firings, frame);
    Ticker next("next", firings, frame);
    ticker.onTick = [&] {
        // Removes the running timer and the target's per-frame callback together. Scheduling tock
        // within the same call keeps the target's element, and in its old place: in frame 3 t.tock
        // still comes before next.
        scheduler->unscheduleAllFor(&ticker);
        if (frame == 1) {
            // This timer starts its clock in frame 2 and first fires in frame 3, so frame 2 shows
            // just next.
            scheduler->scheduleTimer(kTock, &ticker, 0, false);
        }
    };
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleEveryFrame(recorder("update"), &ticker, 0, false);
    scheduler->scheduleTimer(kTick, &next, 0, false);
    runFrames({0, 0.25f, 0.25f, 0.25f});
    EXPECT_EQ(names(firings),
              (std::vector<std::string>{"update", "update", "t", "next", "next", "t.tock", "next"}));
    EXPECT_FALSE(scheduler->isScheduledEveryFrame(&ticker));
    EXPECT_TRUE(scheduler->isScheduled(kTock, &ticker));
}

TEST_F(SchedulerTest, ATimerRescheduledInItsLastFiringSurvivesItsOwnCancel) {
    Ticker ticker("t", firings, frame);
    // With repeat 0 this call runs during the timer's final firing. Ending the old run afterwards
    // must not undo the scheduling made here.
    ticker.onTick = [&] { scheduler->scheduleTimer(kTick, &ticker, 0.25f, 0, 0, false); };
    scheduler->scheduleTimer(kTick, &ticker, 0.25f, 0, 0, false);
    runFrames({0, 0.25f, 0.25f, 0.25f});
    // Each firing is the timer's last; its replacement starts its clock in the same walk and
    // fires one frame later, so the chain fires once per frame.
    EXPECT_EQ(firings, (std::vector<Firing>{{"t", 1, 0.25f}, {"t", 2, 0.25f}, {"t", 3, 0.25f}}));
    EXPECT_TRUE(scheduler->isScheduled(kTick, &ticker));
}

TEST_F(SchedulerTest, ATimerReplacedFromItsLastFiringLeavesTheReplacementScheduled) {
    Ticker ticker("t", firings, frame);
    ticker.onTick = [&] {
        // Unscheduling first means the next call creates a new timer for the same method and
        // target, whereas the test above sets up one that is still scheduled.
        scheduler->unscheduleTimer(kTick, &ticker);
        scheduler->scheduleTimer(kTick, &ticker, 0.25f, 0, 0, false);
    };
    scheduler->scheduleTimer(kTick, &ticker, 0.25f, 0, 0, false);
    runFrames({0, 0.25f});
    // The removed timer has run out too; cancelling it must not take its replacement.
    EXPECT_TRUE(scheduler->isScheduled(kTick, &ticker));
    runFrames({0.25f});
    EXPECT_EQ(firings, (std::vector<Firing>{{"t", 1, 0.25f}, {"t", 2, 0.25f}}));
}

TEST_F(SchedulerTest, ATimerSetUpAnewFromItsOwnFiringRestartsItsClock) {
    Ticker ticker("t", firings, frame);
    // Frame 1 fires once and asks for the restart, frame 2 only starts the clock, and frame 3
    // completes the new interval.
    ticker.onTick = [&] { scheduler->scheduleTimer(kTick, &ticker, 0.25f, false); };
    scheduler->scheduleTimer(kTick, &ticker, 0.25f, false);
    // The long frame would catch up four firings; the restart ends it after one.
    runFrames({0, 1, 0.25f, 0.25f});
    EXPECT_EQ(firings, (std::vector<Firing>{{"t", 1, 0.25f}, {"t", 3, 0.25f}}));
}

TEST_F(SchedulerTest, AnIntervalTooSmallToCountEndsTheCatchUp) {
    Ticker ticker("t", firings, frame);
    // Near 1 a float cannot resolve a step of 1e-9, so 1 minus the interval is still 1, and a
    // catch-up that subtracts it would make no progress. A single firing is expected instead.
    scheduler->scheduleTimer(kTick, &ticker, 1e-9f, false);
    runFrames({0, 1});
    EXPECT_EQ(firings.size(), 1u);
}

TEST_F(SchedulerTest, MainThreadQueueRunsAfterUpdatesAndTimersInQueueOrder) {
    Ticker ticker("timer", firings, frame);
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleEveryFrame(
        recorder("update",
                 [&] {
                     if (frame == 1) {
                         // Queued by a per-frame callback, before the queue has its turn, so it
                         // still runs in frame 1, behind the entry left over from frame 0.
                         scheduler->runOnMainThread([&] { firings.push_back({"queued", frame, 0}); });
                     }
                 }),
        &firings, 0, false);
    scheduler->runOnMainThread([&] {
        firings.push_back({"first", frame, 0});
        // Queued while the queue is being run, so it waits for the next update. Otherwise work
        // that keeps queueing itself would hold up the frame without end.
        scheduler->runOnMainThread([&] { firings.push_back({"from the queue", frame, 0}); });
    });
    scheduler->runOnMainThread([&] { firings.push_back({"second", frame, 0}); });
    runFrames({0.25f, 0.25f, 0.25f});
    EXPECT_EQ(firings, (std::vector<Firing>{{"update", 0, 0.25f},
                                            {"first", 0, 0},
                                            {"second", 0, 0},
                                            {"update", 1, 0.25f},
                                            {"timer", 1, 0.25f},
                                            {"from the queue", 1, 0},
                                            {"queued", 1, 0},
                                            {"update", 2, 0.25f},
                                            {"timer", 2, 0.25f}}));
}

TEST_F(SchedulerTest, MainThreadQueueFilledFromSeveralThreadsWhileItRuns) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // One list for each producer. The queued functions run on the thread that calls update(), so
    // the lists need no lock of their own.
    std::vector<std::vector<int>> received(kThreads);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([this, t, &received] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->runOnMainThread(
                    [&received, t, i] { received[static_cast<std::size_t>(t)].push_back(i); });
            }
        });
    }
    // The main thread keeps running frames while the producers queue.
    for (int f = 0; f < 200; ++f) {
        scheduler->update(0.25f);
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    // With the producers joined, one more update collects what was queued after the last frame of
    // the loop.
    scheduler->update(0.25f);

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        const std::vector<int>& got = received[static_cast<std::size_t>(t)];
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            // Order is checked within one producer: its numbers arrive as 0 to 1999 without gaps
            // or swaps. How the producers interleave is left open.
            ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
        }
    }
}

TEST_F(SchedulerTest, UnscheduleAllAndDestructionLeaveNothingBehind) {
    Ticker ticker("t", firings, frame);
    int target = 0;
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleEveryFrame(recorder("update"), &target, 4, false);
    scheduler->unscheduleAll();
    runFrames({0.25f, 0.25f});
    EXPECT_TRUE(firings.empty());
    EXPECT_FALSE(scheduler->isScheduled(kTick, &ticker));
    EXPECT_FALSE(scheduler->isScheduledEveryFrame(&target));

    // Scheduled again and left in place, with a queued function as well, so the fixture's release
    // of the scheduler has to dispose of all three. No check follows; trouble would show as a
    // crash or a sanitizer report.
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->scheduleEveryFrame(recorder("update"), &target, -4, false);
    scheduler->runOnMainThread([] {});
}

TEST_F(SchedulerTest, UnscheduleWithoutTargetOrMethodDoesNothing) {
    Ticker ticker("t", firings, frame);
    scheduler->scheduleTimer(kTick, &ticker, 0, false);
    scheduler->unscheduleTimer(kTick, nullptr);
    scheduler->unscheduleTimer(TimerMethod{}, &ticker);
    scheduler->unscheduleAllFor(nullptr);
    EXPECT_TRUE(scheduler->isScheduled(kTick, &ticker));
}

TEST_F(SchedulerTest, FrameDemandTable) {
    struct Case {
        const char* name;
        // Sets up a fresh scheduler for the case. The expected value is how long the loop may wait
        // for the next frame, with 0 meaning at once and kNoFrameDue meaning that none is needed.
        std::function<void(Scheduler&, Ticker&)> prepare;
        double expectedSeconds;
    };
    int target = 0;
    const auto everyFrame = [&target](Scheduler& s, bool paused) {
        s.scheduleEveryFrame([](float) {}, &target, 0, paused);
    };
    const Case cases[] = {
        {"nothing scheduled", [](Scheduler&, Ticker&) {}, kNoFrameDue},
        {"a running per-frame callback", [&](Scheduler& s, Ticker&) { everyFrame(s, false); }, 0.0},
        {"a paused per-frame callback", [&](Scheduler& s, Ticker&) { everyFrame(s, true); }, kNoFrameDue},
        {"a per-frame callback whose target answers for itself",
         [&](Scheduler& s, Ticker&) {
             everyFrame(s, false);
             // The callback stays scheduled but no longer asks for a frame.
             s.excludeFromFrameDemand(&target);
         },
         kNoFrameDue},
        {"a timer needs a frame to start its clock",
         [](Scheduler& s, Ticker& t) { s.scheduleTimer(kTick, &t, 2.0f, false); }, 0.0},
        {"a started 2 s timer",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 2.0f, false);
             // A step of 0 starts the clock without spending time, so the full 2 s remain; without
             // it the answer would be 0, as in the case before.
             s.update(0.0f);
         },
         2.0},
        {"a 2 s timer half a second on",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 2.0f, false);
             s.update(0.0f);
             s.update(0.5f);
         },
         1.5},
        {"the delay comes before the interval",
         [](Scheduler& s, Ticker& t) {
             // The first firing comes after the delay alone, not after delay plus interval, so the
             // wait is 0.5 and not 2.5.
             s.scheduleTimer(kTick, &t, 2.0f, RepeatForever, 0.5f, false);
             s.update(0.0f);
         },
         0.5},
        {"an interval of 0 fires every frame",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 0.0f, false);
             s.update(0.0f);
         },
         0.0},
        {"the time scale shortens the wait",
         [](Scheduler& s, Ticker& t) {
             // Waits are given in unscaled seconds: at scale 2 the timer's 2 s pass in 1 s.
             s.setTimeScale(2.0f);
             s.scheduleTimer(kTick, &t, 2.0f, false);
             s.update(0.0f);
         },
         1.0},
        {"a time scale of 0 stops the timers",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 2.0f, false);
             s.update(0.0f);
             // At scale 0 the timer's clock stands still, so no wait would be long enough and the
             // timer asks for no frame.
             s.setTimeScale(0.0f);
         },
         kNoFrameDue},
        {"a paused timer", [](Scheduler& s, Ticker& t) { s.scheduleTimer(kTick, &t, 2.0f, true); },
         kNoFrameDue},
        {"a timer that ran out",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 1.0f, 0, 0.0f, false);
             s.update(0.0f);
             s.update(1.0f);
         },
         kNoFrameDue},
        {"the soonest of two timers",
         [](Scheduler& s, Ticker& t) {
             s.scheduleTimer(kTick, &t, 2.0f, false);
             s.scheduleTimer(kTock, &t, 0.75f, false);
             s.update(0.0f);
         },
         0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* fresh = new Scheduler;
        Ticker ticker("t", firings, frame);
        c.prepare(*fresh, ticker);
        EXPECT_DOUBLE_EQ(fresh->secondsUntilFrameDue(), c.expectedSeconds);
        fresh->release();
    }
}

TEST_F(SchedulerTest, TimersCanCountOtherTimeThanTheCallbacks) {
    Ticker ticker("timer", firings, frame);
    int target = 0;
    scheduler->scheduleEveryFrame(recorder("update"), &target, 0, false);
    scheduler->scheduleTimer(kTick, &ticker, 1.0f, false);
    scheduler->update(0.0f);
    ++frame;
    // Per-frame callbacks get the first step and timers count the second. Out of 2.5 s the 1 s
    // timer fires twice and has 0.5 s counted towards its third firing, which leaves the wait of
    // 0.5 reported once the per-frame callback is gone.
    scheduler->update(0.016f, 2.5f);
    EXPECT_EQ(firings,
              (std::vector<Firing>{
                  {"update", 0, 0.0f}, {"update", 1, 0.016f}, {"timer", 1, 1.0f}, {"timer", 1, 1.0f}}));
    EXPECT_DOUBLE_EQ(scheduler->secondsUntilFrameDue(), 0.0);
    scheduler->unscheduleEveryFrame(&target);
    EXPECT_DOUBLE_EQ(scheduler->secondsUntilFrameDue(), 0.5);
}

TEST_F(SchedulerTest, MainThreadQueueAsksForAFrameWhileItHoldsWorkAndPostsWakeTheLoop) {
    MainThreadQueue& queue = scheduler->mainThreadQueue();
    // Atomic because the wake-up function runs on the thread that posts.
    std::atomic<int> wakeUps{0};
    queue.setWakeUp([&] { ++wakeUps; });
    EXPECT_EQ(queue.secondsUntilFrameDue(), kNoFrameDue);

    bool ran = false;
    std::thread poster([&] { scheduler->runOnMainThread([&] { ran = true; }); });
    poster.join();
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(queue.secondsUntilFrameDue(), 0.0);

    scheduler->update(0.0f);
    EXPECT_TRUE(ran);
    EXPECT_EQ(queue.secondsUntilFrameDue(), kNoFrameDue);

    // Removes the hook, which refers to a local that dies before the fixture releases the
    // scheduler. The post that follows must leave the counter at 1.
    queue.setWakeUp(nullptr);
    scheduler->runOnMainThread([] {});
    EXPECT_EQ(wakeUps, 1);
}

}  // namespace
}  // namespace engine
