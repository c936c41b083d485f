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
    // Let it draw its first frames and come to rest before closing it like a window manager would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    probe.requestClose(*window);

    EXPECT_EQ(program.wait(), 0) << program.output();
}

}  // namespace
