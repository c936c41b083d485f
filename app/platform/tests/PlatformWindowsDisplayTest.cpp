#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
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

std::wstring clipboardUnicodeText() {
    std::wstring text;
    if (OpenClipboard(nullptr) == FALSE) {
        return L"(the clipboard could not be opened)";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = wide;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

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
    if (owner == search->processId && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        search->found = window;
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

TEST_F(PlatformWindowsDisplayTest, CancelledFileDialogGivesTheEmptyPath) {
    std::atomic<bool> cancelled{false};
    std::thread canceller([&cancelled] {
        for (int attempt = 0; attempt < 400 && !cancelled; ++attempt) {
            WindowSearch search{GetCurrentProcessId(), nullptr};
            EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) {
                PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
                cancelled = true;
            }
            Sleep(50);
        }
    });
    const std::string path = FileChooser().chooseFile();
    canceller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace vemra::tallymark::platform
