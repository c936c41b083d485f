#include <gtest/gtest.h>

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
    // while to draw it: wait for the first white frame before reading the other spots.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (probe.pixel(*window, 450, 240) != std::optional<unsigned long>(0xFFFFFFul) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct Spot {
        const char* name;
        int x;
        int y;
    };
    for (const Spot& spot :
         {Spot{"top left", 2, 2}, Spot{"centre", 450, 240}, Spot{"bottom right", 897, 477}}) {
        SCOPED_TRACE(spot.name);
        EXPECT_EQ(probe.pixel(*window, spot.x, spot.y), std::optional<unsigned long>(0xFFFFFFul))
            << "the launch scene fills the window with white";
    }
    probe.requestClose(*window);

    EXPECT_EQ(program.wait(), 0) << program.output();
}

}  // namespace
