#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/2d/ScaleTo.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/base/tests/DirectorTestDoubles.h"
#include "engine/platform/ApplicationLoop.h"
#include "engine/platform/DirectorLoopHost.h"

namespace {

using engine::Director;
using engine::FramePacer;
using engine::testing::FakeClock;
using engine::testing::FakeView;
using engine::testing::RecordingGraphics;
using engine::testing::Trace;
using ::testing::ElementsAre;

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr float kFrameInterval = 1.0f / 60.0f;

// The pacer's reads of the shared fake clock: each one moves time on a little, as a real spin
// would, so that the last milliseconds before a frame pass without sleeping.
class SpinningClock final : public engine::MonotonicClock {
public:
    explicit SpinningClock(FakeClock& clock) : _clock(clock) {}
    std::int64_t ticks() const override {
        _clock.advanceMicroseconds(50);
        return _clock.ticks();
    }
    std::int64_t ticksPerSecond() const override { return _clock.ticksPerSecond(); }

private:
    FakeClock& _clock;
};

class ClockSleeper final : public engine::Sleeper {
public:
    explicit ClockSleeper(FakeClock& clock) : _clock(clock) {}
    void sleepMilliseconds(std::int64_t milliseconds) override {
        _clock.advanceMicroseconds(milliseconds * 1000);
    }

private:
    FakeClock& _clock;
};

// Runs the director's loop until the fake clock reaches the end of the script.
class ScriptedLoopHost final : public engine::FrameLoopHost {
public:
    ScriptedLoopHost(engine::DirectorLoopHost& host, const FakeClock& clock, std::int64_t endNanoseconds)
        : _host(host), _clock(clock), _end(endNanoseconds) {}
    bool shouldClose() override { return _clock.ticks() >= _end; }
    double secondsUntilFrameDue() override { return _host.secondsUntilFrameDue(); }
    void runFrame() override { _host.runFrame(); }
    void pollEvents() override { _host.pollEvents(); }
    void rest(double timeoutSeconds) override { _host.rest(timeoutSeconds); }

private:
    engine::DirectorLoopHost& _host;
    const FakeClock& _clock;
    std::int64_t _end;
};

// A director over the recording renderer and the fake window, driven by the real pacer and
// loop host on one fake clock. Window "events" are scripted at fake times; a rest waits for
// the next of them (or its timeout), and every frame is recorded with its time and deltas.
class FramesOnDemandTest : public ::testing::Test {
public:
    struct ScriptedEvent {
        double atSeconds;
        std::function<void()> happen;
    };
    struct Frame {
        double atSeconds;
        float deltaTime;
        float timerDeltaTime;
    };

    void SetUp() override {
        engine::DirectorServices services;
        services.clock = &clock;
        services.makeGraphics = [this] { return std::make_unique<RecordingGraphics>(trace); };
        director = Director::createInstance(std::move(services));
        view = new FakeView(trace, viewDestroyed);
        view->setDesignResolution(450.0f, 240.0f, engine::ResolutionPolicy::Cover);
        director->setView(view);
        view->release();
        view->onPoll = [this] { happenUpTo(seconds()); };
        view->onWait = [this](double timeout) { waitInFakeTime(timeout); };
        director->setFrameInterval(kFrameInterval);
        director->eventDispatcher()->addCustomListener("director_after_draw", [this](engine::EventCustom*) {
            frames.push_back({seconds(), director->deltaTime(), director->timerDeltaTime()});
        });
        start = clock.ticks();
        scene = engine::Scene::create();
        child = engine::Node::create();
        other = engine::Node::create();
        scene->addChild(child);
        scene->addChild(other);
        director->runWithScene(scene);
    }

    void TearDown() override {
        Director::destroyInstance();
        engine::AutoreleasePoolStack::instance().currentPool()->drain();
    }

    // A fresh director and script for the next case of a table.
    void restart() {
        TearDown();
        trace.clear();
        script.clear();
        nextEvent = 0;
        frames.clear();
        waits.clear();
        SetUp();
    }

    double seconds() const { return static_cast<double>(clock.ticks() - start) / 1e9; }

    void at(double atSeconds, std::function<void()> happen) {
        script.push_back({atSeconds, std::move(happen)});
    }

    // A window event at the given time, with what the program does on it.
    void windowEventAt(double atSeconds, const std::function<void()>& handler = {}) {
        at(atSeconds, [this, handler] {
            view->noteWindowEvent();
            if (handler) {
                handler();
            }
        });
    }

    void happenUpTo(double nowSeconds) {
        while (nextEvent < script.size() && script[nextEvent].atSeconds <= nowSeconds) {
            script[nextEvent++].happen();
        }
    }

    void waitInFakeTime(double timeout) {
        waits.push_back(timeout);
        double until = std::isinf(timeout) ? runSeconds : std::min(seconds() + timeout, runSeconds);
        if (nextEvent < script.size()) {
            until = std::min(until, script[nextEvent].atSeconds);
        }
        const auto target = start + static_cast<std::int64_t>(std::llround(until * 1e9));
        clock.advanceNanoseconds(std::max<std::int64_t>(0, target - clock.ticks()));
        happenUpTo(seconds());
    }

    void runFor(double totalSeconds) {
        runSeconds = totalSeconds;
        SpinningClock pacerClock(clock);
        ClockSleeper sleeper(clock);
        FramePacer pacer(pacerClock, sleeper);
        pacer.setFrameInterval(director->frameInterval());
        pacer.markFrameStart();
        engine::DirectorLoopHost directorHost(*director, *view);
        ScriptedLoopHost host(directorHost, clock, start + static_cast<std::int64_t>(totalSeconds * 1e9));
        pacer.runUntilClosed(host);
    }

    std::size_t framesAfter(double atSeconds) const {
        std::size_t count = 0;
        for (const Frame& frame : frames) {
            count += frame.atSeconds > atSeconds ? 1 : 0;
        }
        return count;
    }

    FakeClock clock;
    Trace trace;
    bool viewDestroyed = false;
    Director* director = nullptr;
    FakeView* view = nullptr;
    engine::Scene* scene = nullptr;
    engine::Node* child = nullptr;
    engine::Node* other = nullptr;
    std::int64_t start = 0;
    double runSeconds = 0.0;
    std::vector<ScriptedEvent> script;
    std::size_t nextEvent = 0;
    std::vector<Frame> frames;
    std::vector<double> waits;
};

// Counts its firings; a method the scheduler's timers can call.
class TimerTarget final : public engine::Ref {
public:
    void fire(float dt) {
        firings.push_back(dt);
        if (onFire) {
            onFire();
        }
    }
    std::vector<float> firings;
    std::function<void()> onFire;
};

TEST_F(FramesOnDemandTest, AtRestNoFrameIsDrawnAndTheLoopWaitsWithoutADeadline) {
    runFor(10.0);
    // The one frame that shows the first scene, then nothing for ten seconds.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0].atSeconds, kFrameInterval, 0.001);
    EXPECT_THAT(waits, ElementsAre(engine::kNoFrameDue));
    EXPECT_EQ(director->totalFrames(), 1u);
}

TEST_F(FramesOnDemandTest, EachTriggerDrawsOneFrameAtOnceAndTheLoopRestsAgain) {
    struct Case {
        const char* name;
        std::function<void(FramesOnDemandTest&)> trigger;
        std::size_t framesAfterTrigger;
    };
    const Case cases[] = {
        {"an input, resize, focus, expose or drop event", [](FramesOnDemandTest& t) { t.windowEventAt(1.0); },
         1},
        {"a scene graph change asked for by requestFrame",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.director->requestFrame(); }); }, 1},
        {"a node moved",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.child->setPosition(10.0f, 20.0f); }); }, 1},
        {"a node hidden", [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.child->setVisible(false); }); }, 1},
        {"a node recoloured",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.child->setColor(engine::ColorRGB8(255, 0, 0)); }); },
         1},
        {"a child added",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.child->addChild(engine::Node::create()); }); }, 1},
        {"a child removed",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.scene->removeChild(t.other, true); }); }, 1},
        {"children reordered",
         [](FramesOnDemandTest& t) { t.at(1.0, [&t] { t.other->setLocalZOrder(-1); }); }, 1},
        {"a new scene",
         [](FramesOnDemandTest& t) {
             t.at(1.0, [&t] { t.director->runWithScene(engine::Scene::create()); });
         },
         1},
        {"a window event while the loop is stopped draws nothing",
         [](FramesOnDemandTest& t) {
             t.at(0.5, [&t] { t.director->stopLoop(); });
             t.windowEventAt(1.0);
         },
         0},
        {"a paused director answers events but not its scheduler",
         [](FramesOnDemandTest& t) {
             t.windowEventAt(1.0, [&t] {
                 t.director->pause();
                 t.director->scheduler()->scheduleEveryFrame([](float) {}, &t, 0, false);
             });
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.trigger(*this);
        runFor(5.0);
        EXPECT_EQ(framesAfter(0.9), c.framesAfterTrigger);
        if (c.framesAfterTrigger > 0) {
            // Answered at once: a rest is longer than a frame interval, so pacing does not wait.
            EXPECT_NEAR(frames[1].atSeconds, 1.0, 0.001);
        }
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.back(), engine::kNoFrameDue) << "the loop does not rest at the end";
    }
}

TEST_F(FramesOnDemandTest, EveryFrameCallbackDrawsPacedFramesUntilItUnschedulesItself) {
    float animated = 0.0f;
    int target = 0;
    director->scheduler()->scheduleEveryFrame(
        [&](float dt) {
            animated += dt;
            if (animated >= 0.1f) {
                director->scheduler()->unscheduleEveryFrame(&target);
            }
        },
        &target, 0, false);
    runFor(3.0);
    // The first frame starts the animation with delta 0; then 0.1 s at 60 frames a second.
    ASSERT_EQ(frames.size(), 7u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].atSeconds - frames[i - 1].atSeconds, kFrameInterval, 0.0002) << "frame " << i;
    }
    EXPECT_GE(animated, 0.1f);
    EXPECT_THAT(waits, ElementsAre(engine::kNoFrameDue));
}

TEST_F(FramesOnDemandTest, ZoomActionDrawsItsFramesAndThenTheLoopRests) {
    // The press on a menu item: a 0.1 s zoom to 1.2, started by an input event after a rest.
    windowEventAt(1.0, [&] { child->runAction(engine::ScaleTo::create(0.1f, 1.2f)); });
    std::vector<float> scales;
    director->eventDispatcher()->addCustomListener(
        "director_after_draw", [&](engine::EventCustom*) { scales.push_back(child->scaleX()); });
    runFor(5.0);
    // The first step applies the start scale, then one step a frame until 0.1 s have passed.
    ASSERT_EQ(framesAfter(0.9), 7u);
    EXPECT_FLOAT_EQ(scales[1], 1.0f);
    EXPECT_FLOAT_EQ(scales.back(), 1.2f);
    EXPECT_NEAR(frames.back().atSeconds - frames[1].atSeconds, 0.1, 0.001);
    EXPECT_EQ(director->actionManager()->numberOfRunningActions(), 0u);
    EXPECT_EQ(waits.back(), engine::kNoFrameDue);
}

TEST_F(FramesOnDemandTest, TimerWakesTheLoopAtItsDeadlineWithinAMillisecond) {
    TimerTarget target;
    director->scheduler()->scheduleTimer(engine::timerMethod(&TimerTarget::fire), &target, 2.0f, 0, 0.0f,
                                         false);
    double firedAt = -1.0;
    target.onFire = [&] { firedAt = seconds(); };
    runFor(10.0);

    // The first frame starts the timer's clock; the next one is the timer's.
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(target.firings.size(), 1u);
    EXPECT_FLOAT_EQ(target.firings[0], 2.0f);
    // Late by at most the rest's rounding up to the millisecond and the pacer's one clock read.
    const double late = firedAt - frames[0].atSeconds - 2.0;
    EXPECT_GE(late, 0.0);
    EXPECT_LE(late, 0.00106);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_NEAR(waits[0], 2.001, 1e-9);
    EXPECT_EQ(waits[1], engine::kNoFrameDue);
}

TEST_F(FramesOnDemandTest, RepeatingTimerFiresOncePerIntervalThroughRestsWithoutDrifting) {
    TimerTarget target;
    director->scheduler()->scheduleTimer(engine::timerMethod(&TimerTarget::fire), &target, 1.0f, false);
    // Input in between does not delay the timer: rests are counted in real time for timers.
    windowEventAt(2.5);
    windowEventAt(6.2);
    runFor(10.5);
    EXPECT_EQ(target.firings.size(), 10u);
    EXPECT_EQ(frames.size(), 1u + 10u + 2u);
}

TEST_F(FramesOnDemandTest, FirstFrameAfterARestGivesUpdatesOneFrameIntervalAndTimersTheRest) {
    std::vector<float> updateDeltas;
    int target = 0;
    // Ten seconds of rest, then a click starts an animation.
    windowEventAt(10.0, [&] {
        director->scheduler()->scheduleEveryFrame(
            [&](float dt) {
                updateDeltas.push_back(dt);
                if (updateDeltas.size() == 3) {
                    director->scheduler()->unscheduleEveryFrame(&target);
                }
            },
            &target, 0, false);
    });
    runFor(12.0);
    ASSERT_EQ(updateDeltas.size(), 3u);
    for (float dt : updateDeltas) {
        EXPECT_NEAR(dt, kFrameInterval, 0.0002);
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NEAR(frames[1].deltaTime, kFrameInterval, 1e-6);
    EXPECT_NEAR(frames[1].timerDeltaTime, 10.0 - kFrameInterval, 0.001);
}

TEST_F(FramesOnDemandTest, WorkPostedFromAnotherThreadWakesTheRestAndRunsInTheNextFrame) {
    std::mutex mutex;
    std::condition_variable woken;
    bool wakeUpPosted = false;
    view->onWakeUp = [&] {
        const std::lock_guard lock(mutex);
        wakeUpPosted = true;
        woken.notify_all();
    };
    // A rest without deadline blocks for real until the other thread's work wakes it.
    std::uint32_t ranInFrame = 0;
    view->onWait = [&](double timeout) {
        waits.push_back(timeout);
        if (ranInFrame != 0) {
            clock.advanceNanoseconds(static_cast<std::int64_t>(runSeconds * 1e9));
            return;
        }
        std::unique_lock lock(mutex);
        if (!woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakeUpPosted; })) {
            ADD_FAILURE() << "posting work did not wake the rest";
            clock.advanceNanoseconds(static_cast<std::int64_t>(runSeconds * 1e9));
            return;
        }
        wakeUpPosted = false;
        clock.advanceNanoseconds(500 * kNanosecondsPerMillisecond);
    };
    std::thread worker;
    director->eventDispatcher()->addCustomListener("director_after_draw", [&](engine::EventCustom*) {
        if (frames.size() == 1) {
            worker = std::thread([&] {
                director->scheduler()->runOnMainThread([&] { ranInFrame = director->totalFrames() + 1; });
            });
        }
    });
    runFor(3.0);
    ASSERT_TRUE(worker.joinable()) << "the first frame was not drawn";
    worker.join();
    // The wake-up may come before the rest begins; either way the next frame runs the work.
    EXPECT_EQ(ranInFrame, 2u);
    EXPECT_EQ(frames.size(), 2u);
}

TEST_F(FramesOnDemandTest, ContinuousFramesDrawEveryIntervalAsBefore) {
    director->setContinuousFrames(true);
    runFor(1.005);
    EXPECT_EQ(frames.size(), 60u);
    EXPECT_TRUE(waits.empty());
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].atSeconds - frames[i - 1].atSeconds, kFrameInterval, 0.0002) << "frame " << i;
    }
}

}  // namespace
