/*
 * Launches the program on a real X display and checks its window, its settings at the first frame
 * and a normal exit. Because run() holds the test's own thread, a second thread finds the window
 * by title and process, waits for five frames and then asks the window to close. A director
 * listener gathers the frame facts while the run is going, and the second thread gathers the
 * window facts. The expectations come after both have ended, so they read settled values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <unistd.h>

#include "app/shell/AppDelegate.h"
#include "app/testing/X11WindowProbe.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/platform/GLView.h"

namespace {

using vemra::tallymark::AppDelegate;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11WindowProbe;

// Bounds the wait for the window and the wait for the frames separately, so the closer thread can
// spend up to 40 seconds in the two together.
constexpr auto kTimeout = std::chrono::seconds(20);

struct LaunchFacts {
    engine::Size designResolution;
    engine::Size frameSize;
    float contentScale = 0.0f;
    float frameInterval = 0.0f;
    // Turns true at the first drawn frame that has a view, so later frames leave the recorded
    // values alone; false at the end means nothing was read.
    bool captured = false;
};

TEST(AppDelegateDisplayTest, WindowOpensDrawsFramesAndClosingItEndsTheRunWithZero) {
    // Atomic because the listener counts during run() while the closer thread polls the value.
    std::atomic<int> framesDrawn{0};
    std::atomic<bool> resetSeen{false};
    LaunchFacts facts;
    // Created ahead of the run so the test can listen to its frames; launch uses this one.
    engine::Director* director = engine::Director::instance();
    director->eventDispatcher()->addCustomListener("director_after_draw", [&](engine::EventCustom*) {
        engine::Director* current = engine::Director::instance();
        if (!facts.captured && current->view() != nullptr) {
            facts.designResolution = current->view()->designResolution();
            facts.frameSize = current->view()->frameSize();
            facts.contentScale = current->contentScale();
            facts.frameInterval = current->frameInterval();
            facts.captured = true;
        }
        // Frames are drawn on demand: ask for the few this test watches for.
        if (++framesDrawn < 5) {
            current->requestFrame();
        }
    });
    director->eventDispatcher()->addCustomListener("director_reset",
                                                   [&](engine::EventCustom*) { resetSeen = true; });

    // This and the flag below need no lock: the closer thread writes them and the test reads them
    // after join(), which orders the writes before the reads.
    std::optional<ProbedWindow> window;
    bool sawFramesBeforeClosing = false;
    std::thread closer([&] {
        X11WindowProbe probe;
        if (!probe.connected()) {
            return;
        }
        window = probe.waitForWindow("Pointbridge", getpid(), kTimeout);
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (framesDrawn < 5 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sawFramesBeforeClosing = framesDrawn >= 5;
        // The close request goes out even when the five frames did not come in time, so the run
        // can still end and the flag above reports the failure.
        if (window) {
            probe.requestClose(*window);
        }
    });

    int exitCode = -1;
    {
        // The inner scope destroys the delegate before the last expectation, which wants no
        // application instance left.
        AppDelegate app;
        exitCode = engine::Application::instance()->run();
    }
    closer.join();

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    EXPECT_EQ(window->width, 900);
    EXPECT_EQ(window->height, 480);
    EXPECT_TRUE(sawFramesBeforeClosing);
    EXPECT_TRUE(resetSeen) << "run() returned without the shutdown frame";
    ASSERT_TRUE(facts.captured);
    EXPECT_EQ(facts.designResolution, engine::Size(450.0f, 240.0f));
    EXPECT_EQ(facts.frameSize, engine::Size(900.0f, 480.0f));
    EXPECT_FLOAT_EQ(facts.contentScale, 1024.0f / 450.0f);
    EXPECT_FLOAT_EQ(facts.frameInterval, 1.0f / 60.0f);
    EXPECT_EQ(engine::Application::instance(), nullptr);
}

}  // namespace
