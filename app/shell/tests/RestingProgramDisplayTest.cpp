/*
 * Runs the program inside the test process and checks that it draws nothing while idle but wakes
 * for input. The main thread runs the application loop, while a second thread plays the user
 * through X11. Listeners registered before the start count frames and clicks in atomics, which the
 * second thread polls. The verdicts are checked only after that thread has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>

#include "app/shell/AppDelegate.h"
#include "app/testing/X11WindowProbe.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/platform/GLView.h"

namespace {

using Clock = std::chrono::steady_clock;
using vemra::tallymark::AppDelegate;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11WindowProbe;

constexpr auto kTimeout = std::chrono::seconds(20);
// Far longer than a frame, far shorter than forever: what "at once" must beat on a loaded
// machine running software OpenGL.
constexpr auto kAnswerBound = std::chrono::seconds(3);

// What the program's main thread reports to the test's thread.
struct Observed {
    std::atomic<unsigned> frames{0};
    std::atomic<unsigned> mouseDowns{0};
    // Stays 0 until a frame has been drawn with a view present.
    std::atomic<int> frameWidth{0};
};

// Polls until the condition holds or the time is up; true when it held.
bool waitFor(const std::function<bool()>& condition, Clock::duration timeout) {
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left. It is called on the waiting thread and may read only what is safe to share, such
    // as the atomics.
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until no frame has been drawn for the given quiet time: the start-up frames are over.
bool waitForRest(const Observed& observed, Clock::duration quiet) {
    const auto deadline = Clock::now() + kTimeout;
    unsigned last = observed.frames;
    auto lastChange = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Each new frame restarts the quiet time. With 500 ms asked for and the last frame at 300
        // ms, the answer comes at about 800 ms. A program that keeps drawing gives false after
        // kTimeout.
        if (observed.frames != last) {
            last = observed.frames;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange >= quiet) {
            return true;
        }
    }
    return false;
}

TEST(RestingProgramDisplayTest, AtRestDrawsNoFrameYetAnswersAClickAResizeAndACloseAtOnce) {
    Observed observed;
    engine::Director* director = engine::Director::instance();
    director->eventDispatcher()->addCustomListener("director_after_draw", [&](engine::EventCustom*) {
        ++observed.frames;
        if (engine::GLView* view = engine::Director::instance()->view()) {
            observed.frameWidth = static_cast<int>(view->frameSize().width);
        }
    });
    engine::EventListenerMouse* mouse = engine::EventListenerMouse::create();
    mouse->onMouseDown = [&](engine::EventMouse*) { ++observed.mouseDowns; };
    director->eventDispatcher()->addListenerWithPriority(mouse, 1);

    std::optional<ProbedWindow> window;
    bool rested = false;
    unsigned framesDuringRest = 0;
    bool clickAnswered = false;
    bool resizeAnswered = false;
    Clock::time_point closeRequested;
    std::thread tester([&] {
        X11WindowProbe probe;
        if (!probe.connected()) {
            return;
        }
        window = probe.waitForWindow("Pointbridge", getpid(), kTimeout);
        if (!window) {
            return;
        }
        rested = waitForRest(observed, std::chrono::milliseconds(500));
        // Counted from here, so the start-up frames do not matter. Even one frame in the two
        // seconds fails the test.
        const unsigned beforeRest = observed.frames;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        framesDuringRest = observed.frames - beforeRest;

        // Read before the click is sent, so that a frame drawn immediately in answer is not
        // missed.
        const unsigned beforeClick = observed.frames;
        // A corner the buttons never reach: a click on one would open the file dialog.
        probe.sendLeftClick(*window, 20, 20);
        clickAnswered =
            waitFor([&] { return observed.mouseDowns > 0 && observed.frames > beforeClick; }, kAnswerBound);

        probe.resize(*window, 700, 400);
        // The width is recorded after a draw, so seeing 700 proves that the resize arrived and
        // that a frame followed it.
        resizeAnswered = waitFor([&] { return observed.frameWidth == 700; }, kAnswerBound);

        // Lets the frames of the resize run out, so that the close request also reaches a resting
        // program.
        waitForRest(observed, std::chrono::milliseconds(200));
        closeRequested = Clock::now();
        probe.requestClose(*window);
    });

    int exitCode = -1;
    {
        // The block ends before the time is taken, so the bound on closing includes the
        // destruction of the delegate.
        AppDelegate app;
        exitCode = engine::Application::instance()->run();
    }
    const auto runEnded = Clock::now();
    // The results are ordinary variables written by the other thread, and they may be read only
    // after this.
    tester.join();

    // Comes first because without a window the other results still have their starting values.
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    EXPECT_TRUE(rested) << "the window never came to rest after starting";
    EXPECT_EQ(framesDuringRest, 0u) << "frames drawn while nothing happened";
    EXPECT_TRUE(clickAnswered) << "a click during the rest was not answered with a frame";
    EXPECT_TRUE(resizeAnswered) << "a resize during the rest did not reach the view";
    EXPECT_LT(runEnded - closeRequested, kAnswerBound) << "the close request waited";
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
