/*
 * Runs the clipboard and the file dialog against the real Windows desktop. The helpers talk to the
 * clipboard through plain Win32 calls, so text written by the code under test is read back
 * independently, and text it reads was put there as another program would. The fixture opens the
 * program's window for each test, because setText refuses to work without an owner window. The
 * dialog test needs a second thread to press Cancel while the first one is blocked in the dialog.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/Clipboard.h"
#include "app/platform/FileChooser.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/DirectorWindow.h"

namespace vemra::tallymark::platform {
namespace {

// A failed open comes back as a readable text, so the comparison in the test fails and shows the
// reason. No data and an empty text both give an empty string.
std::wstring clipboardUnicodeText() {
    std::wstring text;
    if (OpenClipboard(nullptr) == FALSE) {
        return L"(the clipboard could not be opened)";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The handle stays the clipboard's property: the text is copied out under the lock before
        // CloseClipboard, and the block is not freed here.
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = wide;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// What another program does: take the clipboard and leave one block of the format on it.
bool putOnClipboard(UINT format, const void* bytes, std::size_t size) {
    if (OpenClipboard(nullptr) == FALSE) {
        return false;
    }
    EmptyClipboard();
    bool stored = true;
    // Size zero stores nothing and still succeeds, leaving an emptied clipboard; bytes may then be
    // null.
    if (size > 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        stored = block != nullptr;
        if (stored) {
            std::memcpy(GlobalLock(block), bytes, size);
            GlobalUnlock(block);
            stored = SetClipboardData(format, block) != nullptr;
            // After a successful SetClipboardData the system owns the block, so it is freed here
            // only when refused.
            if (!stored) {
                GlobalFree(block);
            }
        }
    }
    CloseClipboard();
    return stored;
}

bool putUnicodeText(const std::wstring& text) {
    // The extra unit is the terminating zero: L"a\nb" has 3 units and takes 8 bytes. An empty text
    // still stores 2 bytes and so differs from an emptied clipboard.
    return putOnClipboard(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// Travels through the LPARAM of EnumWindows: processId goes in, found comes out and stays null
// when no window matches.
struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The open dialog is a top-level window of this process other than the program's own.
BOOL CALLBACK findDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // #32770 is the system's window class for dialog boxes. A longer class name is cut to 15
    // characters by the buffer and so cannot match by accident.
    if (owner == search->processId && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        search->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

class PlatformWindowsDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The boxes these tests show are the desktop's own: only the window's start is collected.
        engine::testing::collectMessageBoxes(startupBoxes);
        engine::testing::openWindowWithoutGpu("Pointbridge", 900, 480, startupBoxes, view);
        engine::setMessageBoxSink(nullptr);
    }

    void TearDown() override { engine::testing::closeWindowWithoutGpu(); }

    std::vector<std::string> startupBoxes;
    engine::GLViewImpl* view = nullptr;
};

TEST_F(PlatformWindowsDisplayTest, ClipboardHoldsEveryCharacterAsUnicodeTextUpToTheFirstZeroByte) {
    struct Case {
        const char* name;
        std::string text;
        std::wstring expected;
    };
    // The zero-byte case passes its length, 6 + 1 + 5 = 12, because a string built from the bare
    // literal would already end at the zero.
    const Case cases[] = {
        {"non-ASCII names", "!dkp [add] [Zo\xC3\xAB,\xD0\xB2\xD0\xBE\xD0\xB2\xD0\xB0] [5]\n",
         L"!dkp [add] [Zo\u00EB,\u0432\u043E\u0432\u0430] [5]\n"},
        {"zero byte", std::string("before\0after", 12), L"before"},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Clipboard().setText(c.text));
        EXPECT_EQ(clipboardUnicodeText(), c.expected);
    }
}

TEST_F(PlatformWindowsDisplayTest, ClipboardTextOfAnotherProgramIsReadAsUtf8WithItsLineEnds) {
    struct Case {
        const char* name;
        std::wstring held;
        std::string expected;
    };
    const Case cases[] = {
        {"non-ASCII, Windows line ends", L"<dkphistory>\r\n<p>Zo\u00EB \u0432\u043E\u0432\u0430</p>\r\n",
         "<dkphistory>\r\n<p>Zo\xC3\xAB \xD0\xB2\xD0\xBE\xD0\xB2\xD0\xB0</p>\r\n"},
        {"Unix line ends and a character beyond the BMP", L"a\nb \U0001F409\n", "a\nb \xF0\x9F\x90\x89\n"},
        {"a lone surrogate", std::wstring(L"x") + wchar_t(0xD800) + L"y", "x\xEF\xBF\xBDy"},
        {"empty text", L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(putUnicodeText(c.held));
        // Comparing with a filled optional keeps an empty text apart from no text at all.
        EXPECT_EQ(Clipboard().getText(), std::optional<std::string>(c.expected));
    }
}

TEST_F(PlatformWindowsDisplayTest, AClipboardWithoutTextGivesNothing) {
    ASSERT_TRUE(putOnClipboard(CF_UNICODETEXT, nullptr, 0)) << "an emptied clipboard";
    EXPECT_EQ(Clipboard().getText(), std::nullopt);
    // Windows does not convert a registered format to text, so the clipboard holds data and yet
    // offers no Unicode text.
    const UINT privateFormat = RegisterClipboardFormatW(L"Pointbridge test bytes");
    const char bytes[] = "not text";
    ASSERT_TRUE(putOnClipboard(privateFormat, bytes, sizeof bytes));
    EXPECT_EQ(Clipboard().getText(), std::nullopt);
}

TEST_F(PlatformWindowsDisplayTest, CancelledFileDialogGivesTheEmptyPath) {
    std::atomic<bool> cancelled{false};
    std::thread canceller([&cancelled] {
        // Looks every 50 ms, at most 400 times, so for about 20 seconds, since the dialog appears
        // some time after chooseFile is called.
        for (int attempt = 0; attempt < 400 && !cancelled; ++attempt) {
            WindowSearch search{GetCurrentProcessId(), nullptr};
            EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) {
                // Posted, not sent, so this thread does not wait for the dialog to handle it; the
                // message is what its Cancel button would cause.
                PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
                cancelled = true;
            }
            Sleep(50);
        }
    });
    const std::string path = FileChooser().chooseFile();
    // The thread refers to the local flag, so it must end before the test returns.
    canceller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace vemra::tallymark::platform
