#include "engine/platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(MessageBoxTest, InstalledSinkReceivesTheBoxInsteadOfThePlatform) {
    std::vector<std::string> seen;
    setMessageBoxSink(
        [&seen](const std::string& text, const std::string& title) { seen.push_back(title + "|" + text); });
    ::testing::internal::CaptureStderr();
    showMessageBox("Can't create window\nMore info: \n%s %n", "Error launch application");
    const std::string written = ::testing::internal::GetCapturedStderr();
    setMessageBoxSink(nullptr);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Error launch application|Can't create window\nMore info: \n%s %n"}));
    EXPECT_EQ(written, "");
}

TEST(MessageBoxTest, TheTitleChoosesTheIcon) {
    struct Case {
        const char* title;
        MessageBoxKind expected;
    };
    const Case cases[] = {
        {"DKP", MessageBoxKind::information},
        {"Warning!", MessageBoxKind::warning},
        {"Error", MessageBoxKind::error},
        {"Error launch application", MessageBoxKind::error},
        {"OpenGL version too old", MessageBoxKind::error},
        {"OpenGL error", MessageBoxKind::error},
        {"", MessageBoxKind::information},
        {"error", MessageBoxKind::information},
        {"Warning", MessageBoxKind::information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(messageBoxKindForTitle(c.title), c.expected);
    }
}

#if !defined(_WIN32)
// The process never had a display, so GTK cannot start and the box goes to standard error,
// with the text as data even when it looks like a format.
TEST(MessageBoxTest, WithoutADisplayTheBoxGoesToStandardError) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    showMessageBox("100% done, %s %n %x", "OpenGL error");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenGL error: 100% done, %s %n %x\n");
}
#endif

}  // namespace
}  // namespace engine
