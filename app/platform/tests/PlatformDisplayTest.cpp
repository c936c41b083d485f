/*
 * Runs the clipboard, the file dialog and the message box on a real X display and checks them from
 * outside: xclip reads or owns the clipboard, while GTK timeouts or a typing process answer the
 * dialogs. The fixture opens the program's window for each test, since the Linux clipboard works
 * only through it. A dialog call returns only once the dialog is answered, so whatever answers it
 * must be started first. The callbacks share a DialogScript with the test: they take the wanted
 * answer from it and leave in it what they saw.
 */
#include <GLFW/glfw3.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/Clipboard.h"
#include "app/platform/FileChooser.h"
#include "app/platform/linux/X11SelectionLimit.h"
#include "app/testing/X11ClipboardManager.h"
#include "app/testing/X11ClipboardReader.h"
#include "app/testing/X11ClipboardWriter.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"

// Last: Xlib's macros would break the engine's headers.
#include <gdk/gdkx.h>

namespace vemra::tallymark::platform {
namespace {

// What a test's GTK callback saw of the dialog it answered.
struct SeenDialog {
    // Also tells answerFileDialog that its one-time work is done.
    bool found = false;
    bool transientForProgramWindow = false;
    std::string title;
    std::vector<std::string> filterNames;
    std::string selectedFilter;
};

// GTK callbacks get this as a bare pointer, so it must outlive their timeouts; as a member of the
// fixture it lasts for the whole test.
struct DialogScript {
    // Path to choose, or nothing to cancel.
    std::optional<std::string> choose;
    // The X window id that a dialog's transient-for hint must name.
    unsigned long programWindow = 0;
    SeenDialog seen;
};

bool isTransientFor(GtkWidget* dialog, unsigned long owner) {
    GdkWindow* window = gtk_widget_get_window(dialog);
    // A dialog that is not realized has no GdkWindow, and one on another backend has no X id to
    // ask about; both count as not tied to the window.
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        return false;
    }
    ::Window parent = 0;
    // Without a hint the parent stays 0, which differs from the id of any real window.
    XGetTransientForHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &parent);
    return parent == owner;
}

// Returns the last visible toplevel that passes the check, or null when there is none yet. The
// list must be freed, but the widgets in it still belong to GTK, so the caller must not release
// the result.
template <typename Check>
GtkWidget* findToplevel(Check check) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (check(GTK_WIDGET(item->data)) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            found = GTK_WIDGET(item->data);
        }
    }
    g_list_free(windows);
    return found;
}

// Notes the filter names in the chooser's order, which the test compares too. Only the list is
// freed, as the filters belong to the chooser; with no filter selected, selectedFilter stays
// empty.
void readFilters(GtkFileChooser* chooser, SeenDialog& seen) {
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* item = filters; item != nullptr; item = item->next) {
        seen.filterNames.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
    }
    g_slist_free(filters);
    if (GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser)) {
        seen.selectedFilter = gtk_file_filter_get_name(selected);
    }
}

// Runs inside the chooser's loop: waits for GTK's dialog, notes what it shows, then picks the
// scripted file (once the dialog has selected it) or cancels.
gboolean answerFileDialog(gpointer data) {
    auto* script = static_cast<DialogScript*>(data);
    GtkWidget* dialog = findToplevel([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); });
    if (dialog == nullptr) {
        return G_SOURCE_CONTINUE;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Runs on the first tick that finds the dialog. Later ticks only wait for the selection, so
    // the file is not selected again and again while the dialog is still loading.
    if (!script->seen.found) {
        script->seen.found = true;
        script->seen.transientForProgramWindow = isTransientFor(dialog, script->programWindow);
        script->seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
        readFilters(chooser, script->seen);
        if (!script->choose) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
        }
        // The chooser loads the folder before it selects the file, so the name may not be readable
        // until a later tick.
        gtk_file_chooser_select_filename(chooser, script->choose->c_str());
    }
    gchar* selected = gtk_file_chooser_get_filename(chooser);
    // A script without a path has removed this timeout above, so choose holds a value here.
    // Accepting before the names match could give a dialog with no file, which chooseFile reports
    // as an exception.
    const bool ready = selected != nullptr && *script->choose == selected;
    g_free(selected);
    if (!ready) {
        return G_SOURCE_CONTINUE;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return G_SOURCE_REMOVE;
}

// Needs no second visit, unlike answerFileDialog: the first tick that finds the box notes its
// details and presses OK.
gboolean answerMessageBox(gpointer data) {
    auto* script = static_cast<DialogScript*>(data);
    GtkWidget* dialog = findToplevel([](GtkWidget* widget) { return GTK_IS_MESSAGE_DIALOG(widget); });
    if (dialog == nullptr) {
        return G_SOURCE_CONTINUE;
    }
    script->seen.found = true;
    script->seen.transientForProgramWindow = isTransientFor(dialog, script->programWindow);
    script->seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// The program's window, open on a director without GPU work, with the real services over it.
class PlatformDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The boxes these tests show are the desktop's own: only the window's start is collected.
        engine::testing::collectMessageBoxes(startupBoxes);
        engine::testing::openWindowWithoutGpu("Pointbridge", 900, 480, startupBoxes, view);
        // With the sink still in place the message box test would wait for a GTK dialog that is
        // not shown.
        engine::setMessageBoxSink(nullptr);
        // A fatal assertion inside the helper returns only from the helper, so view may still be
        // null here.
        if (HasFatalFailure()) return;
        script.programWindow =
            static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(view->nativeWindow()));
    }

    void TearDown() override { engine::testing::closeWindowWithoutGpu(); }

    // GLFW hands over the text only while events are polled, so polling has to go on while xclip
    // waits for its answer.
    std::optional<std::string> clipboardSeenByAnotherProgram() {
        return testing::readClipboardWithXclip([] { glfwPollEvents(); });
    }

    std::vector<std::string> startupBoxes;
    engine::GLViewImpl* view = nullptr;
    DialogScript script;
};

TEST_F(PlatformDisplayTest, ClipboardHandsOtherProgramsTheUtf8TextUpToItsFirstZeroByte) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The zero-byte text states its length, 6 + 1 + 5 = 12; built from the bare literal, the
    // string would already end after "before" and the cut would not be tested.
    const Case cases[] = {
        {"commands with non-ASCII names",
         "!dkp add 5 Zo\xC3\xAB\n!dkp add 7 \xC3\x86r\xC3\xB8 \xF0\x9F\x90\x89\n",
         "!dkp add 5 Zo\xC3\xAB\n!dkp add 7 \xC3\x86r\xC3\xB8 \xF0\x9F\x90\x89\n"},
        {"zero byte", std::string("before\0after", 12), "before"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary Clipboard is gone before xclip reads, which shows that the text stays with
        // GLFW and not with the object.
        ASSERT_TRUE(Clipboard().setText(c.text));
        const std::optional<std::string> seen = clipboardSeenByAnotherProgram();
        ASSERT_TRUE(seen.has_value()) << "xclip could not read the clipboard";
        EXPECT_EQ(*seen, c.expected);
    }
}

// GLFW keeps the last error until someone asks for it; one left by other windowing code is
// not the clipboard's.
TEST_F(PlatformDisplayTest, ClipboardSetSucceedsAfterAnUnrelatedWindowingError) {
    // Key -1 is outside GLFW's range, so this call leaves an error behind that setText has to
    // clear before it makes its own call.
    glfwGetKey(view->window(), -1);
    const std::string text = "!dkp [add] [Anna] [5] [-] [On Time Bonus]\n";
    EXPECT_TRUE(Clipboard().setText(text));
    const std::optional<std::string> seen = clipboardSeenByAnotherProgram();
    ASSERT_TRUE(seen.has_value()) << "xclip could not read the clipboard";
    EXPECT_EQ(*seen, text);
}

TEST_F(PlatformDisplayTest, ClipboardRefusesATextLargerThanOneAnswerCarriesAndKeepsTheOldOne) {
    const std::size_t largest = x11::largestSelectionText();
    // Xvfb, like Xorg, takes requests of up to 16 MiB less 4 bytes.
    ASSERT_GT(largest, std::size_t{1} << 20);
    // A limit of 16 MiB less 4 bytes is 16777212; less the 24-byte header and the 4-byte length
    // field it leaves 16777184 bytes of text. Staying under 16 MiB is also what makes the last
    // case below a refusal.
    ASSERT_LT(largest, std::size_t{16} << 20);
    struct Case {
        const char* name;
        std::size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"as large as one answer carries", largest, true},
        {"one byte larger", largest + 1, false},
        {"16 MiB", std::size_t{16} << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string older = std::string("older text before ") + c.name;
        // The older text names its case, so text left over from the case before cannot pass for
        // the text that was kept.
        ASSERT_TRUE(Clipboard().setText(older));
        std::string text(c.length, 'x');
        text.back() = '\n';
        // Started after the older text is set, so the log holds only what the call under test
        // writes.
        const engine::testing::LogCapture log;
        EXPECT_EQ(Clipboard().setText(text), c.taken);
        const std::string refusal =
            "ClipboardLinux::setText: the text is " + std::to_string(c.length) + " bytes, more than the " +
            std::to_string(largest) +
            " bytes the X clipboard can hand over at once; the clipboard keeps what it "
            "held\n";
        EXPECT_EQ(log.text(), c.taken ? "" : refusal);
        const std::optional<std::string> seen = clipboardSeenByAnotherProgram();
        ASSERT_TRUE(seen.has_value()) << "xclip could not read the clipboard";
        // A plain EXPECT_EQ would print up to 16 MiB of text on a failure; this one gives only the
        // size.
        EXPECT_TRUE(*seen == (c.taken ? text : older)) << "xclip read " << seen->size() << " bytes";
    }
}

TEST_F(PlatformDisplayTest, ClipboardManagerKeepsTheTextOnceTheWindowIsGone) {
    // The manager must be running before the window goes, since GLFW hands the text over while it
    // shuts down.
    const testing::X11ClipboardManager manager;
    ASSERT_TRUE(manager.running()) << "the test's clipboard manager could not take CLIPBOARD_MANAGER";
    const std::string text =
        "!dkp [add] [zoe,aerwen] [10] [-] [On Time Bonus]\n!dkp [add] [\xD0\xB2\xD0\xBE\xD0\xB2\xD0\xB0] [5] "
        "[-] [x]\n";
    ASSERT_TRUE(Clipboard().setText(text));
    // What the program's end does: the director lets the window go, GLFW shuts down.
    engine::Director::destroyInstance();
    // Objects left to the autorelease pool are released only by this drain, so it has to come
    // before the checks.
    engine::AutoreleasePoolStack::instance().currentPool()->drain();
    EXPECT_EQ(engine::GLViewImpl::current(), nullptr);
    EXPECT_EQ(manager.savedText(), text);
    // There is no window left to poll, so the text can come only from the manager.
    EXPECT_EQ(testing::readClipboardWithXclip([] {}), text);
}

TEST_F(PlatformDisplayTest, ClipboardTextOfAnotherProgramIsReadAsUtf8WithItsLineEnds) {
    struct Case {
        const char* name;
        std::string held;
        const char* target;
        std::string expected;
    };
    // The STRING case makes GLFW fall back from its first request, for UTF-8. Its text is ASCII,
    // the same bytes in both encodings, so it tests the fallback and the kept carriage returns,
    // not the conversion.
    const Case cases[] = {
        {"UTF-8 with Windows line ends",
         "<dkphistory>\r\n<p>Zo\xC3\xAB \xD0\xB2\xD0\xBE\xD0\xB2\xD0\xB0</p>\r\n", "UTF8_STRING",
         "<dkphistory>\r\n<p>Zo\xC3\xAB \xD0\xB2\xD0\xBE\xD0\xB2\xD0\xB0</p>\r\n"},
        {"UTF-8 with Unix line ends beyond the BMP", "a\nb \xF0\x9F\x90\x89\n", "UTF8_STRING",
         "a\nb \xF0\x9F\x90\x89\n"},
        {"ASCII from an older program that offers Latin-1 only", "a\r\nb\r\n", "STRING", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::XclipClipboardOwner owner(c.held, c.target);
        ASSERT_TRUE(owner.owns()) << "xclip did not take the clipboard";
        EXPECT_EQ(Clipboard().getText(), std::optional<std::string>(c.expected));
    }
}

TEST_F(PlatformDisplayTest, ClipboardTextTheWindowPutThereIsReadBack) {
    const std::string text = "!dkp [add] [Zo\xC3\xAB] [5]\n";
    ASSERT_TRUE(Clipboard().setText(text));
    // GLFW returns its own copy while its window owns the clipboard, so no events need polling
    // here.
    EXPECT_EQ(Clipboard().getText(), std::optional<std::string>(text));
}

TEST_F(PlatformDisplayTest, AClipboardWithoutTextGivesNothingAndLogsNothing) {
    struct Case {
        const char* name;
        const char* target;
        bool ownerStays;
    };
    const Case cases[] = {
        {"an owner with only a picture", "image/png", true},
        {"no owner at all", "UTF8_STRING", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in an optional so that one case can end the owner early and leave the clipboard
        // with nobody to answer.
        auto owner = std::make_optional<testing::XclipClipboardOwner>("\x89PNG\r\n", c.target);
        ASSERT_TRUE(owner->owns()) << "xclip did not take the clipboard";
        if (!c.ownerStays) {
            owner.reset();
        }
        const engine::testing::LogCapture log;
        EXPECT_EQ(Clipboard().getText(), std::nullopt);
        // GLFW reports both cases as an unavailable format, which getText treats as an empty
        // clipboard and not as a failure worth logging.
        EXPECT_EQ(log.text(), "");
    }
}

TEST_F(PlatformDisplayTest, FileDialogOverTheProgramWindowReturnsTheChosenPath) {
    const std::string path = ::testing::TempDir() + "pointbridge-chosen-\xC3\xA9.xml";
    // The file must exist for the dialog to select it. The temporary stream closes at the end of
    // this statement, so the content is on disk before the dialog opens.
    std::ofstream(path) << "<dkphistory/>";
    script.choose = path;
    // Fires every 50 ms inside the dialog's loop until the callback returns G_SOURCE_REMOVE.
    g_timeout_add(50, answerFileDialog, &script);
    EXPECT_EQ(FileChooser().chooseFile(), path);
    EXPECT_TRUE(script.seen.found);
    EXPECT_TRUE(script.seen.transientForProgramWindow);
    EXPECT_EQ(script.seen.filterNames, (std::vector<std::string>{"xml or csv", "All"}));
    EXPECT_EQ(script.seen.selectedFilter, "xml or csv");
}

// Keeps a test whose typing went wrong from waiting in the dialog for ever.
gboolean cancelForgottenFileDialog(gpointer) {
    // The cancel makes chooseFile return an empty path, so the test fails at its comparison
    // instead of hanging.
    if (GtkWidget* dialog =
            findToplevel([](GtkWidget* widget) { return GTK_IS_FILE_CHOOSER_DIALOG(widget); })) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_REMOVE;
}

TEST_F(PlatformDisplayTest, PathTypedIntoTheRealDialogIsReturned) {
    // The space and the upper-case ending are part of the test. The path stands in single quotes
    // in the shell command below, so it must not contain one itself.
    const std::string path = ::testing::TempDir() + "pointbridge typed export.XML";
    std::ofstream(path) << "<loothistory/>";
    // A user at the keyboard: focus the dialog, open its location entry, type, press Enter.
    const std::string keys =
        "xdotool search --sync --onlyvisible --name '^Open$' windowfocus --sync key ctrl+l && sleep 0.5 && "
        "xdotool type --delay 20 '" +
        path + "' && sleep 0.5 && xdotool key Return";
    // The typist starts before chooseFile blocks, and its search waits for a window titled exactly
    // "Open", the title the chooser gives its dialog. It is stopped after 20 seconds, before the
    // 30-second watchdog cancels the dialog.
    const pid_t typist = fork();
    if (typist == 0) {
        execlp("timeout", "timeout", "20", "sh", "-c", keys.c_str(), static_cast<char*>(nullptr));
        // Reached only when the exec fails. The child must not go on running tests or the parent's
        // exit handlers, and 127 makes the status check below fail.
        _exit(127);
    }
    ASSERT_GT(typist, 0);
    const guint watchdog = g_timeout_add_seconds(30, cancelForgottenFileDialog, nullptr);
    EXPECT_EQ(FileChooser().chooseFile(), path);
    // Left in place, the timer could cancel the dialog of a later test in the same process.
    g_source_remove(watchdog);
    int status = 0;
    // Collects the child and shows whether a wrong path came from the typing or from the dialog.
    waitpid(typist, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
}

TEST_F(PlatformDisplayTest, CancelledFileDialogGivesTheEmptyPath) {
    // The script's choose is left unset, which makes the callback cancel.
    g_timeout_add(50, answerFileDialog, &script);
    EXPECT_EQ(FileChooser().chooseFile(), "");
    EXPECT_TRUE(script.seen.found);
}

TEST_F(PlatformDisplayTest, MessageBoxOpensOverTheProgramWindow) {
    g_timeout_add(50, answerMessageBox, &script);
    engine::showMessageBox("DKP entries have been put in the clipboard.", "DKP");
    EXPECT_TRUE(script.seen.found);
    EXPECT_EQ(script.seen.title, "DKP");
    EXPECT_TRUE(script.seen.transientForProgramWindow);
}

}  // namespace
}  // namespace vemra::tallymark::platform
