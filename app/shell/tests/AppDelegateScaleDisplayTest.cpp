/*
 * Checks how the window and the content scale follow the monitor's scale, both at start and when
 * it changes during a run. Each case sets X resources, launches the real delegate and lets a
 * listener record the view after a frame, then feed in the next scale and ask for another frame.
 * When the case's scales are used up the listener sets a flag, and a second thread that has been
 * polling it closes the window. The recorded frames are then compared one by one with the expected
 * list.
 */
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/shell/AppDelegate.h"
#include "app/testing/X11ScreenResources.h"
#include "app/testing/X11WindowProbe.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/platform/GLViewImpl.h"

namespace {

using vemra::tallymark::AppDelegate;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11ScreenResources;
using vemra::tallymark::testing::X11WindowProbe;

constexpr auto kTimeout = std::chrono::seconds(20);
// The divisor is the design width, so the two tiers come to about 2.276 and 4.551.
constexpr float kMediumTierScale = 1024.0f / 450.0f;
constexpr float kLargeTierScale = 2048.0f / 450.0f;

struct Frame {
    engine::Size frameSize;
    engine::Size designResolution;
    float contentScale = 0.0f;
};

// The content scales the window system reports after the first frame, one a frame; X11 reads
// its own once, at start, so later reports are played through the window's callback as
// Windows would send them when the window moves to another monitor.
struct ScaleCase {
    const char* name;
    const char* resources;
    // One entry fewer than the expected frames, since the first frame is drawn at the starting
    // scale.
    std::vector<float> laterScales;
    std::vector<Frame> expected;
};

// Runs the program's delegate on the screen's resources and records the view after each
// frame, playing one reported scale before each following frame.
std::vector<Frame> runAndRecord(const ScaleCase& c, std::optional<ProbedWindow>& window) {
    std::vector<Frame> frames;
    // Shared by the listener, which sets it, and the closer thread, which polls it. The frames
    // vector needs no such care, as the closer thread does not touch it.
    std::atomic<bool> done{false};
    engine::Director* director = engine::Director::instance();
    director->eventDispatcher()->addCustomListener("director_after_draw", [&](engine::EventCustom*) {
        engine::Director* current = engine::Director::instance();
        auto* view = dynamic_cast<engine::GLViewImpl*>(current->view());
        if (view == nullptr || done) {
            return;
        }
        frames.push_back(Frame{view->frameSize(), view->designResolution(), current->contentScale()});
        // With two later scales, frames one and two each play a scale and the third ends the case;
        // with none, the first frame ends it.
        if (frames.size() > c.laterScales.size()) {
            done = true;
            return;
        }
        // GLFW has no getter for this callback, but setting one returns the previous one. So it is
        // taken out, put straight back, and then called by hand.
        GLFWwindowcontentscalefun report = glfwSetWindowContentScaleCallback(view->window(), nullptr);
        glfwSetWindowContentScaleCallback(view->window(), report);
        // The frame just recorded is already counted, so after the first frame the index is 0 and
        // the first later scale is played.
        const float scale = c.laterScales[frames.size() - 1];
        report(view->window(), scale, scale);
        current->requestFrame();
    });

    std::thread closer([&] {
        X11WindowProbe probe;
        if (!probe.connected()) {
            return;
        }
        window = probe.waitForWindow("Pointbridge", getpid(), kTimeout);
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (window) {
            probe.requestClose(*window);
        }
    });
    {
        AppDelegate app;
        EXPECT_EQ(engine::Application::instance()->run(), 0);
    }
    closer.join();
    return frames;
}

TEST(AppDelegateScaleDisplayTest, WindowIsTheDesignTwiceTimesTheScaleAndTheTierFollowsItsHeight) {
    // The expected window is the 450 x 240 design doubled and multiplied by the scale: at scale 2
    // the width is 450 * 2 * 2 = 1800 and the height 240 * 2 * 2 = 960. The design resolution
    // stays the same in all the frames.
    const std::vector<ScaleCase> cases = {
        {"starts at scale 1", "Xft.dpi:\t96\n", {}, {{{900, 480}, {450, 240}, kMediumTierScale}}},
        {"starts at scale 2", "Xft.dpi:\t192\n", {}, {{{1800, 960}, {450, 240}, kLargeTierScale}}},
        {"moves to a monitor of scale 2 and back",
         "Xft.dpi:\t96\n",
         {2.0f, 1.0f},
         {{{900, 480}, {450, 240}, kMediumTierScale},
          {{1800, 960}, {450, 240}, kLargeTierScale},
          {{900, 480}, {450, 240}, kMediumTierScale}}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps one connection open for the whole case. An X server may reset when its last client
        // leaves, which would lose the resources set next; being declared first, this connection
        // also outlives them.
        X11WindowProbe keepsTheServer;
        const X11ScreenResources resources(c.resources);
        ASSERT_TRUE(resources.applied()) << "no X display";
        std::optional<ProbedWindow> window;
        const std::vector<Frame> frames = runAndRecord(c, window);
        ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
        EXPECT_EQ(window->width, static_cast<int>(c.expected.front().frameSize.width));
        EXPECT_EQ(window->height, static_cast<int>(c.expected.front().frameSize.height));
        // A fatal check, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(frames.size(), c.expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames[i].frameSize, c.expected[i].frameSize);
            EXPECT_EQ(frames[i].designResolution, c.expected[i].designResolution);
            EXPECT_FLOAT_EQ(frames[i].contentScale, c.expected[i].contentScale);
        }
    }
}

}  // namespace
