/*
 * Checks the open dialog's filter list, how those filters become GTK patterns, and how the
 * clipboard and file dialog report failure when they cannot work. No test here opens a window,
 * which is the very condition the clipboard test relies on. The tests of the GTK side are built
 * everywhere but on Windows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include <string>
#include <vector>

#include "app/platform/Clipboard.h"
#include "app/platform/FileChooser.h"
#include "app/platform/FileFilters.h"
#include "engine/testing/LogCapture.h"

#if !defined(_WIN32)
#include "app/platform/linux/FileChooserLinux.h"
#endif

namespace vemra::tallymark::platform {
namespace {

TEST(PlatformServicesTest, OpenDialogOffersExportsFirstThenEveryFile) {
    // Fatal on a mismatch, so the indexing below never reads past a shorter list.
    ASSERT_EQ(kOpenFileFilters.size(), 2u);
    EXPECT_EQ(kOpenFileFilters[0].displayName, "xml or csv");
    EXPECT_EQ(kOpenFileFilters[0].patterns, "*.xml;*.csv;*.txt");
    EXPECT_EQ(kOpenFileFilters[1].displayName, "All");
    EXPECT_EQ(kOpenFileFilters[1].patterns, "*.*");
}

TEST(PlatformServicesTest, ClipboardWithoutTheProgramWindowReportsTheFailure) {
    engine::testing::LogCapture log;
    Clipboard clipboard;
    const bool stored = clipboard.setText("!dkp add 5 Anna\n");
    EXPECT_FALSE(stored);
    EXPECT_NE(log.text().find("setText: the program's window is not open"), std::string::npos) << log.text();
}

#if !defined(_WIN32)
TEST(PlatformServicesTest, FileDialogThatCannotBeShownIsAnErrorNotACancel) {
    // GTK starts once per process, here without any display to open.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    try {
        FileChooser().chooseFile();
        // Reached only if chooseFile returns; without it, an empty path as after a cancel would
        // pass unnoticed.
        ADD_FAILURE() << "the dialog claimed to have been shown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The file dialog cannot be shown: GTK cannot open the display.");
    }
}

TEST(PlatformServicesTest, GtkGlobsMatchEveryLetterCaseAndStarDotStarMatchesEveryFile) {
    EXPECT_EQ(x11::gtkPatternsFor(kOpenFileFilters[0]),
              (std::vector<std::string>{"*.[xX][mM][lL]", "*.[cC][sS][vV]", "*.[tT][xX][tT]"}));
    // In a GTK glob "*.*" would demand a dot and hide a name such as README.
    EXPECT_EQ(x11::gtkPatternsFor(kOpenFileFilters[1]), (std::vector<std::string>{"*"}));
}
#endif

}  // namespace
}  // namespace vemra::tallymark::platform
