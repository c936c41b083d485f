#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "app/shell/tests/ChildProcess.h"
#include "app/shell/tests/X11WindowProbe.h"

namespace {

using vemra::tallymark::testing::ChildProcess;
using vemra::tallymark::testing::ProbedWindow;
using vemra::tallymark::testing::X11WindowProbe;

TEST(ProgramDisplayTest, ProgramOpensItsWindowAndExitsWithZeroWhenItIsClosed) {
    X11WindowProbe probe;
    ASSERT_TRUE(probe.connected()) << "no X display";
    // The OpenGL driver keeps a few allocations to the end; a sanitizer build must still
    // report the program's own exit status.
    ChildProcess program(POINTBRIDGE_EXECUTABLE, {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());

    const std::optional<ProbedWindow> window =
        probe.waitForWindow("Pointbridge", program.processId(), std::chrono::seconds(20));
    ASSERT_TRUE(window.has_value()) << "no window titled Pointbridge appeared";
    EXPECT_EQ(window->width, 900);
    EXPECT_EQ(window->height, 480);
    // The window maps before its first frame is presented, and a loaded machine can take a
    // while to draw it: wait for the first white frame before reading the other spots. The
    // design is 450 x 240 shown twice as large, so the buttons' rows are at 120, 240 and 360
    // pixels from the top and white lies between them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe.pixel(*window, 450, 180) != std::optional<unsigned long>(0xFFFFFFul) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct Spot {
        const char* name;
        int x;
        int y;
    };
    for (const Spot& spot : {Spot{"top left", 2, 2}, Spot{"between the upper buttons", 450, 180},
                             Spot{"between the lower buttons", 450, 300}, Spot{"bottom right", 897, 477}}) {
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
            const std::optional<unsigned long> pixel = probe.pixel(*window, x, row.y);
            if (!pixel || (*pixel & 0xC0C0C0ul) != 0) continue;
            ++black;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_GT(black, 20) << "black text crosses the button's row";
        EXPECT_NEAR((left + right) / 2.0, 450.0, 12.0) << "the button is centred";
    }
    probe.requestClose(*window);

    EXPECT_EQ(program.wait(), 0) << program.output();
}

}  // namespace
