#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/testing/ChildProcess.h"

namespace {

using ::testing::HasSubstr;
using vemra::tallymark::testing::ChildProcess;

TEST(ProgramExitTest, WithoutADisplayTheProgramSaysSoAndExitsWithOne) {
    // No display to open: the window cannot be created, and nothing may go on to use it.
    // Leak checking is off in the child so that a sanitizer build reports the program's own
    // exit status.
    ChildProcess program(POINTBRIDGE_EXECUTABLE,
                         {"DISPLAY", "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), 1);
    EXPECT_THAT(program.output(), HasSubstr("Can't create window"));
    EXPECT_THAT(program.output(), HasSubstr("AppDelegate::launch: the window could not be created"));
}

}  // namespace
