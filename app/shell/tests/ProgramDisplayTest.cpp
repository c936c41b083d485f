#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "app/testing/ChildProcess.h"
#include "app/testing/X11ScreenResources.h"
#include "app/testing/X11WindowProbe.h"

namespace {

using vemra::tallymark::testing::ChildProcess;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11ScreenResources;
using vemra::tallymark::testing::X11WindowProbe;

// The window is the design resolution shown twice as large, times the screen's content
// scale (Xft.dpi / 96 on X11); the buttons keep their places in design units.
struct ScaleCase {
    const char* name;
    const char* resources;
    int scale;
};

// ctest lists each case under its name rather than the bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ProgramDisplayTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ProgramDisplayTest, ProgramOpensItsWindowAndExitsWithZeroWhenItIsClosed) {
    const ScaleCase& c = GetParam();
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    const X11ScreenResources resources(c.resources);
    ASSERT_TRUE(resources.applied());
    // The OpenGL driver keeps a few allocations to the end; a sanitizer build must still
    // report the program's own exit status.
    ChildProcess program(POINTBRIDGE_EXECUTABLE, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());

    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), std::chrono::seconds(20));
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    const int s = c.scale;
    EXPECT_EQ(window->width, 900 * s);
    EXPECT_EQ(window->height, 480 * s);
    EXPECT_EQ(probe.windowClass(*window), POINTBRIDGE_WINDOW_CLASS) << "the desktop entry's StartupWMClass";
    // At scale 2 the window is wider than the test command's screen.
    ASSERT_TRUE(probe.drawOffScreen(*window));
    // The window maps before its first frame is presented, and a loaded machine can take a
    // while to draw it: wait for the first white frame before reading the other spots. The
    // design is 450 x 240 shown 2 x scale times as large, so the buttons' rows are at 120,
    // 240 and 360 design pixels from the top and white lies between them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe.pixel(*window, 450 * s, 180 * s) != std::optional<unsigned long>(0xFFFFFFul) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct Spot {
        const char* name;
        int x;
        int y;
    };
    for (const Spot& spot :
         {Spot{"top left", 2, 2}, Spot{"between the upper buttons", 450 * s, 180 * s},
          Spot{"between the lower buttons", 450 * s, 300 * s}, Spot{"bottom left", 2, 480 * s - 3},
          Spot{"bottom right", 900 * s - 3, 480 * s - 3}}) {
        SCOPED_TRACE(spot.name);
        EXPECT_EQ(probe.pixel(*window, spot.x, spot.y), std::optional<unsigned long>(0xFFFFFFul))
            << "the export screen is white around its buttons";
    }
    struct ButtonRow {
        const char* text;
        int y;
    };
    for (const ButtonRow& row :
         {ButtonRow{"Import names translations CSV", 120}, ButtonRow{"Import loot entries XML", 240},
          ButtonRow{"Import DKP entries XML", 360}}) {
        SCOPED_TRACE(row.text);
        int black = 0;
        int left = window->width;
        int right = 0;
        for (int x = 0; x < window->width; ++x) {
            const std::optional<unsigned long> pixel = probe.pixel(*window, x, row.y * s);
            if (!pixel || (*pixel & 0xC0C0C0ul) != 0) continue;
            ++black;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_GT(black, 20 * s) << "black text crosses the button's row";
        EXPECT_NEAR((left + right) / 2.0, 450.0 * s, 12.0 * s) << "the button is centred";
    }
    probe.requestClose(*window);

    EXPECT_EQ(program.wait(), 0) << program.output();
}

INSTANTIATE_TEST_SUITE_P(ContentScales, ProgramDisplayTest,
                         ::testing::Values(ScaleCase{"ScaleOne", "Xft.dpi:\t96\n", 1},
                                           ScaleCase{"ScaleTwo", "Xft.dpi:\t192\n", 2}),
                         [](const ::testing::TestParamInfo<ScaleCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
