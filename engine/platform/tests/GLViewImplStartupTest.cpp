/*
 * Opens the program's window in child processes and checks what it logs, shows in message boxes
 * and returns, with no display, with old OpenGL versions and with the current driver. Each case is
 * a gtest death test: its statement changes the environment, then openWindowAndExit sends the log
 * and the boxes to standard error and turns the result into an exit code. The parent matches that
 * code and the text. The environment changes stay in the child, so no case affects the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/NullGraphics.h"

namespace engine {
namespace {

// Runs in a child process: opens the program's window under the given environment, writes
// every log line, every message box and the outcome to standard error and exits 0 when no view came back.
[[noreturn]] void openWindowAndExit() {
    setLogSink([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stderr); });
    setMessageBoxSink([](const std::string& text, const std::string& title) {
        std::fprintf(stderr, "box <%s> <%s>\n", title.c_str(), text.c_str());
    });
    testing::createDirectorWithoutGpu();
    GLViewImpl* view = GLViewImpl::createWithRect("Pointbridge", Rect(0, 0, 900, 480), 1.0f);
    std::fprintf(stderr, "%s\n", view != nullptr ? "view created" : "no view");
    std::fflush(stderr);
    // _Exit runs no static destructors and flushes no streams, hence the flush before it. A view
    // gives 1, so a refusal test also fails when a window does open.
    std::_Exit(view == nullptr ? 0 : 1);
}

class GLViewImplStartupTest : public ::testing::Test {
protected:
    // With this style the child runs the test binary anew instead of going on from a fork, so
    // locks held by other threads of the parent cannot hang it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GLViewImplStartupTest, WindowThatCannotBeCreatedIsReportedWithGlfwsReasons) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            openWindowAndExit();
        },
        ::testing::ExitedWithCode(0),
        "box <Error launch application> <Can't create window\nMore info: \nGLFWError #[0-9]+ Happen, X11: "
        "[^\n]+\n>\nno view");
}

// The text names the version the program needs, not the Part's first threshold.
TEST_F(GLViewImplStartupTest, DriverBelowOpenGL15IsRefusedNamingOpenGL20) {
    struct Case {
        const char* override;
        const char* expected;
    };
    const Case cases[] = {
        {"1.1",
         "box <OpenGL version too old> <OpenGL 2\\.0 or higher is required \\(your version is "
         "1\\.1[^)]*\\)\\. Please upgrade the driver of your video card\\.>\nno view"},
        {"1.4",
         "box <OpenGL version too old> <OpenGL 2\\.0 or higher is required \\(your version is "
         "1\\.4[^)]*\\)\\. Please upgrade the driver of your video card\\.>\nno view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        EXPECT_EXIT(
            {
                setenv("MESA_GL_VERSION_OVERRIDE", c.override, 1);
                openWindowAndExit();
            },
            ::testing::ExitedWithCode(0), c.expected);
    }
}

// Unlike 1.1 and 1.4, version 1.5 must also leave a log line straight before the box.
TEST_F(GLViewImplStartupTest, DriverWithoutOpenGL20IsRefusedInsteadOfCrashingAtTheFirstDraw) {
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "1.5", 1);
            openWindowAndExit();
        },
        ::testing::ExitedWithCode(0),
        "OpenGL 2\\.0 not supported\nbox <OpenGL version too old> <OpenGL 2\\.0 or higher is required "
        "\\(your "
        "version is 1\\.5[^)]*\\)\\. Please upgrade the driver of your video card\\.>\nno view");
}

TEST_F(GLViewImplStartupTest, CurrentDriverIsAccepted) {
    EXPECT_EXIT(
        {
            unsetenv("MESA_GL_VERSION_OVERRIDE");
            openWindowAndExit();
        },
        ::testing::ExitedWithCode(1), "Ready for OpenGL 2\\.0\nview created");
}

}  // namespace
}  // namespace engine
